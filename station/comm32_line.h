// The station's serial line over the serial component TComm32: its chunks
// and read failures go to the station.
#pragma once

#include "station/serial_line.h"

class QObject;

namespace station {

class Station;

class Comm32Line : public SerialLine {
 public:
  // `owner` owns the component, as its child "Comm321".
  explicit Comm32Line(QObject* owner);

  // Wires the component's events to `station`.
  void Connect(Station& station);

  void SetPort(const QString& commPort) override;
  QString Port() const override;
  void SetSpeed(std::uint32_t baudRate) override;
  void SetBits(std::uint32_t bits) override;
  void SetLanguage(i18n::Language language) override;
  void Open() override;
  void Reopen() override;
  void Close() override;
  bool IsOpen() const override;
  void DeliverQueued() override;
  TComm32* Component() override { return comm_; }

 private:
  TComm32* comm_;
};

}  // namespace station
