// The serial component: opens a port, reads it on a thread of its own, cuts
// what arrives into chunks at pauses of ReadInterval ms (or at 2048 bytes)
// and hands each chunk to the UI thread in the order received. It never sends.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>

class ECommsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TComm32 : public QObject {
  Q_OBJECT

 public:
  explicit TComm32(QObject* parent = nullptr);
  ~TComm32() override;

  QString CommPort = QStringLiteral("COM2");
  std::uint32_t BaudRate = 9600;
  std::uint32_t Bits = 8;
  int StopBits = 1;  // the line always runs with one stop bit
  int ReadInterval = 25;  // ms
  std::string CommsLogFileName = "temp";

  void OpenPort();
  void ClosePort();
  bool IsOpen() const;

 signals:
  // One chunk of 1..2048 bytes; chunk.constData()[chunk.size()] is 0.
  // Emitted on the thread that owns this object.
  void OnReceiveData(TComm32* sender, const QByteArray& chunk);
  // Reading failed during a run (device gone, driver error): the port's
  // name and the system's reason. The reader has stopped.
  void OnReadFailed(const QString& message);
};
