// The reader of TComm32. It lives on the component's reader thread: it opens
// the port there, gathers what arrives into chunks and queues each chunk to
// the component. It never touches the window.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "comm32/chunk_rule.h"
#include "comm32/comms_error.h"
#include "i18n/texts.h"
#include "wire/contract.h"

class QTimer;

namespace comm32 {

class TraceFile;

inline constexpr qsizetype kMaxChunk = wire::kMaxChunk;

// What the port object reads ahead of the reader at most.
inline constexpr qint64 kReadBufferSize = 8 * 2048;

struct LineSettings {
  std::string commPort;    // as the operator named it, for messages
  std::string systemName;  // what is opened
  std::uint32_t baudRate = wire::kDefaultBaudRate;
  std::uint32_t dataBits = wire::kDefaultDataBits;
  int readIntervalMs = wire::kReadIntervalMs;
  i18n::Language language = i18n::lgEnglish;  // of the refused-setting texts
};

struct OpenFailure {
  std::string message;
  ErrorKind kind = ErrorKind::kOther;
  std::string systemReason;
  OpenCause cause = OpenCause::kUnknown;
};

class SerialReader : public QObject {
  Q_OBJECT

 public:
  SerialReader(LineSettings settings, TraceFile* trace);
  ~SerialReader() override;

  // On the reader thread: opens and configures the port and starts reading.
  // Returns the message and kind of the ECommsError to raise, the message
  // "" on success; on failure the port is closed again.
  OpenFailure Open();
  // On the reader thread: stops reading, deals with the chunk still being
  // gathered as kGatheredChunkAtClose says, discards what the port still
  // holds unread and closes the port.
  void Stop();

  // Asked before each read: false holds reading back while the window is
  // far behind, and the bytes wait in the line's own buffers. Set before
  // Open.
  void SetRoomCheck(std::function<bool()> hasRoom) {
    hasRoom_ = std::move(hasRoom);
  }
  // On the reader thread: reads again what waited while reading was held.
  void Resume();
  // Bytes taken from the port into chunks so far; read from any thread.
  std::uint64_t BytesRead() const { return bytesRead_.load(); }

 signals:
  void ChunkRead(const QByteArray& chunk);
  // Reading failed; the reader has stopped. `reason` is the system's;
  // `hungUp` says the device's end of the line went away instead, when the
  // system gives no reason of its own.
  void ReadFailed(const QString& reason, bool hungUp);

 private:
  void OnReadyRead();
  void OnError(QSerialPort::SerialPortError error);
  void FinishFailure();
  void Flush();
  void ClosePortObject();
  void Note(const std::string& text);

  LineSettings settings_;
  TraceFile* trace_;
  QSerialPort* port_ = nullptr;
  QTimer* gap_ = nullptr;   // fires ReadInterval after the last byte
  ChunkGatherer gathered_;  // the chunk being gathered
  std::function<bool()> hasRoom_;
  bool failed_ = false;
  bool hungUp_ = false;
  QString failure_;
  std::atomic<std::uint64_t> bytesRead_ = 0;
};

}  // namespace comm32
