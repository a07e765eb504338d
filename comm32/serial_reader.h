// The reader of TComm32. It lives on the component's reader thread: it opens
// the port there, gathers what arrives into chunks and queues each chunk to
// the component. It never touches the window.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <string>

#include "wire/contract.h"

class QTimer;

namespace comm32 {

class TraceFile;

inline constexpr qsizetype kMaxChunk = wire::kMaxChunk;

struct LineSettings {
  std::string commPort;    // as the operator named it, for messages
  std::string systemName;  // what is opened
  std::uint32_t baudRate = wire::kDefaultBaudRate;
  std::uint32_t dataBits = wire::kDefaultDataBits;
  int readIntervalMs = wire::kReadIntervalMs;
};

class SerialReader : public QObject {
  Q_OBJECT

 public:
  SerialReader(LineSettings settings, TraceFile* trace);
  ~SerialReader() override;

  // On the reader thread: opens and configures the port and starts reading.
  // Returns the message of the ECommsError to raise, or "" on success; on
  // failure the port is closed again.
  std::string Open();
  // On the reader thread: stops reading, discards what the port still holds
  // unread (a chunk still being gathered included) and closes the port.
  void Stop();

 signals:
  void ChunkRead(const QByteArray& chunk);
  // Reading failed; the reader has stopped. `reason` is the system's.
  void ReadFailed(const QString& reason);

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
  QTimer* gap_ = nullptr;  // fires ReadInterval after the last byte
  QElapsedTimer sinceLastByte_;
  QByteArray pending_;  // the chunk being gathered
  bool failed_ = false;
  QString failure_;
};

}  // namespace comm32
