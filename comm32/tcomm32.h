// The serial component: opens a port, reads it on a thread of its own, cuts
// what arrives into chunks at pauses of ReadInterval ms (or at 2048 bytes)
// and hands each chunk to the UI thread in the order received. It never sends.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class QThread;
namespace comm32 {
class SerialReader;
class TraceFile;
}  // namespace comm32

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
  int StopBits = 1;       // the line always runs with one stop bit
  int ReadInterval = 25;  // ms
  std::string CommsLogFileName = "temp";

  // Creates the trace file, opens CommPort with BaudRate, Bits and one stop
  // bit and starts the reader. Throws ECommsError (or the input-output error
  // of the trace file); on any failure nothing stays open.
  void OpenPort();
  // Stops the reader, discards what the port still holds unread, waits for
  // the reader to end, closes the port and the trace file. Chunks already
  // queued are still handed over afterwards. Nothing when no port is open.
  void ClosePort();
  bool IsOpen() const;

  // Hands over now, on this thread, the chunks already queued by a reader,
  // so that closing the window loses none of them.
  void DeliverQueuedChunks();

 signals:
  // One chunk of 1..2048 bytes; chunk.constData()[chunk.size()] is 0.
  // Emitted on the thread that owns this object.
  void OnReceiveData(TComm32* sender, const QByteArray& chunk);
  // Reading failed during a run (device gone, driver error): the message
  // names the port and gives the system's reason, which `reason` holds alone.
  // The reader has stopped.
  void OnReadFailed(const QString& message, const QString& reason);

 private:
  void Note(const std::string& text);
  void StopReader();

  std::unique_ptr<comm32::TraceFile> trace_;
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<comm32::SerialReader> reader_;
  unsigned run_ = 0;  // tells a failure of an earlier run from this one's
};
