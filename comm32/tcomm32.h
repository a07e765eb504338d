// The serial component: opens a port, reads it on a thread of its own, cuts
// what arrives into chunks at pauses of ReadInterval ms (or at
// wire::kMaxChunk bytes) and hands each chunk to the UI thread in the order
// received, through one queue: the reader fills it, and one notification at
// a time tells the UI thread to take from it. It never sends.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "comm32/comms_error.h"
#include "i18n/texts.h"
#include "wire/contract.h"

class QThread;
namespace comm32 {
class SerialReader;
class TraceFile;
enum class TraceStart;
}  // namespace comm32

class TComm32 : public QObject {
  Q_OBJECT

 public:
  explicit TComm32(QObject* parent = nullptr);
  ~TComm32() override;

  QString CommPort = QString::fromLatin1(wire::kDefaultCommPort);
  std::uint32_t BaudRate = wire::kDefaultBaudRate;
  std::uint32_t Bits = wire::kDefaultDataBits;
  int StopBits = wire::kStopBits;  // the line always runs with one stop bit
  int ReadInterval = wire::kReadIntervalMs;  // ms
  std::string CommsLogFileName = "temp";
  // The language of the messages of ours this component raises and reports
  // (a refused setting, a read failure); the window keeps it current.
  i18n::Language MessageLanguage = i18n::lgEnglish;
  // How far the window may fall behind, in chunks not yet handed over,
  // before the reader holds off reading; the line's own buffers then keep
  // the bytes. It reads on once half of them are handed over. 256 chunks of
  // the costliest kind (memory dumps) take the window well under a second.
  std::size_t MaxQueuedChunks = 256;

  // Creates the trace file, opens CommPort with BaudRate, Bits and one stop
  // bit and starts the reader. Throws ECommsError (or the input-output error
  // of the trace file); on any failure nothing stays open.
  void OpenPort();
  // OpenPort again after the line was lost, with the same properties; the
  // trace file keeps what it held when the line was lost (why it went),
  // followed by the latest attempt.
  void ReopenPort();
  // Stops the reader, discards what the port still holds unread, waits for
  // the reader to end, closes the port and the trace file. Chunks already
  // queued are still handed over afterwards, and so is the chunk the reader
  // was still gathering (see SerialReader::Stop). Nothing when no port is
  // open.
  void ClosePort();
  bool IsOpen() const;

  // Hands over now, on this thread, exactly the chunks already queued by a
  // reader, so that closing the window loses none of them. Nothing else of
  // the event loop runs.
  void DeliverQueuedChunks();
  // Chunks the reader has queued that are not handed over yet.
  std::size_t QueuedChunkCount() const;
  // Bytes the reader of the open port has read so far (gathered or
  // queued); 0 when no port is open.
  std::uint64_t BytesRead() const;

 signals:
  // One chunk of 1..wire::kMaxChunk bytes; chunk.constData()[chunk.size()] is
  // 0. Emitted on the thread that owns this object.
  void OnReceiveData(TComm32* sender, const QByteArray& chunk);
  // Reading failed during a run (device gone, driver error): the message
  // names the port and gives the reason, which `reason` holds alone (ours in
  // MessageLanguage, or the system's).
  // The reader has stopped. `kind`: a hang-up, or another read failure.
  void OnReadFailed(const QString& message, const QString& reason,
                    comm32::ErrorKind kind);

 private:
  void Open(comm32::TraceStart traceStart);
  void Note(const std::string& text);
  void StopReader();
  // On the reader thread: queues a chunk, and posts one notification to this
  // object's thread if none is pending.
  void Enqueue(QByteArray chunk);
  // On this object's thread: takes every queued chunk and hands each over as
  // a report of its own, first queued first. `budgeted`: after
  // kDeliveryBudgetNs the rest waits for the next pass of the event loop,
  // so that clicks and paints come in between.
  void HandOverQueued(bool budgeted);
  void PostNotification();
  void ResumeReaderIfRoom();

  std::unique_ptr<comm32::TraceFile> trace_;
  std::filesystem::path tracePath_;          // the run's trace file
  std::optional<std::uintmax_t> traceKept_;  // its size when the line went
  std::unique_ptr<QThread> thread_;
  std::unique_ptr<comm32::SerialReader> reader_;
  unsigned run_ = 0;  // tells a failure of an earlier run from this one's

  // The one queue between the reader thread and this object's thread.
  mutable std::mutex queueMutex_;
  std::deque<QByteArray> queue_;  // guarded by queueMutex_
  bool notified_ = false;         // guarded: a notification is pending
  // Taken from queue_, not yet handed over. A handler that runs the event
  // loop (a modal box) may take again: it goes on from here, in order.
  std::deque<QByteArray> taken_;
  // Chunks queued or taken, not yet handed over; read by the reader too.
  std::atomic<std::size_t> backlog_ = 0;
  std::atomic<bool> readerHeld_ = false;
};
