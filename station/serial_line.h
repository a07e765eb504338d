// What a station needs of its serial line: the serial component TComm32 in
// the program, a fake in the station's tests. The line tells what arrives
// and what fails through the station's ReceiveChunk and LineFailed.
#pragma once

#include <QString>
#include <cstdint>

#include "comm32/comms_error.h"
#include "i18n/texts.h"

class TComm32;

namespace station {

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Set before Open, as Start COM's steps do one by one.
  virtual void SetPort(const QString& commPort) = 0;  // "COM" + the field
  virtual QString Port() const = 0;
  virtual void SetSpeed(std::uint32_t baudRate) = 0;
  virtual void SetBits(std::uint32_t bits) = 0;
  virtual void SetLanguage(i18n::Language language) = 0;
  // Throws ECommsError (with its kind) or an input-output error; on failure
  // nothing stays open.
  virtual void Open() = 0;
  // Open again after the line was lost, with the same settings.
  virtual void Reopen() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Hands over now, through the station, the chunks already read.
  virtual void DeliverQueued() = 0;
  // The serial component itself, when the line is one.
  virtual TComm32* Component() { return nullptr; }
};

}  // namespace station
