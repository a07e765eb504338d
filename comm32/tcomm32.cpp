#include "comm32/tcomm32.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <filesystem>

#include "comm32/port_device_check.h"
#include "comm32/port_name.h"
#include "comm32/serial_reader.h"
#include "comm32/trace_file.h"
#include "i18n/format.h"
#include "i18n/texts.h"

TComm32::TComm32(QObject* parent) : QObject(parent) {}
TComm32::~TComm32() { ClosePort(); }

bool TComm32::IsOpen() const { return reader_ != nullptr; }

void TComm32::Note(const std::string& text) {
  if (trace_) trace_->Line(text);
}

namespace {

std::filesystem::path AbsolutePath(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::absolute(name, ignored);
}

}  // namespace

void TComm32::OpenPort() {
  tracePath_ = AbsolutePath(CommsLogFileName);
  traceKept_.reset();
  Open(comm32::TraceStart::kEmpty);
}

void TComm32::ReopenPort() {
  // The trace keeps what it held when the line was lost and the latest
  // attempt only, so an outage of days cannot fill the disk.
  std::error_code ignored;
  const std::filesystem::path path = AbsolutePath(CommsLogFileName);
  if (path != tracePath_) {
    // Not the run's file (a save has changed the current folder since).
    tracePath_ = path;
    traceKept_ = 0;
    Open(comm32::TraceStart::kEmpty);
    return;
  }
  if (!traceKept_) {
    const std::uintmax_t size = std::filesystem::file_size(path, ignored);
    traceKept_ = size == static_cast<std::uintmax_t>(-1) ? 0 : size;
  } else {
    std::filesystem::resize_file(path, *traceKept_, ignored);
  }
  Open(comm32::TraceStart::kAppend);
}

void TComm32::Open(comm32::TraceStart traceStart) {
  if (IsOpen()) throw ECommsError(std::string(i18n::PortAlreadyOpenText));

  if (!CommsLogFileName.empty()) {
    trace_ = std::make_unique<comm32::TraceFile>(CommsLogFileName, traceStart);
  }
  // Whatever fails from here on leaves nothing open.
  struct Undo {
    TComm32* self;
    bool armed = true;
    ~Undo() {
      if (armed) self->StopReader();
    }
  } undo{this};

  comm32::LineSettings line;
  line.language = MessageLanguage;
  line.commPort = CommPort.toStdString();
  line.systemName = comm32::SystemPortName(line.commPort);
  line.baudRate = BaudRate;
  line.dataBits = Bits;
  line.readIntervalMs = ReadInterval;
  Note("Opening " + line.commPort + " (" + line.systemName + ")");

  if (const auto refusal = comm32::CheckPortDevice(line.systemName)) {
    Note(refusal->note);
    throw ECommsError(refusal->message, refusal->kind, line.systemName,
                      refusal->systemReason, refusal->cause);
  }

  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("Comm321 reader"));
  reader_ = std::make_unique<comm32::SerialReader>(line, trace_.get());
  readerHeld_ = false;
  reader_->SetRoomCheck([this] {
    // Marked held before the count is read: a window that drains the queue
    // meanwhile then sees the mark and lets the reader go on.
    readerHeld_ = true;
    if (backlog_.load() < std::max<std::size_t>(1, MaxQueuedChunks)) {
      readerHeld_ = false;
      return true;
    }
    return false;
  });
  reader_->moveToThread(thread_.get());
  // Runs on the reader thread: the chunk goes straight into the queue.
  connect(
      reader_.get(), &comm32::SerialReader::ChunkRead, this,
      [this](const QByteArray& chunk) { Enqueue(chunk); },
      Qt::DirectConnection);
  const unsigned run = ++run_;
  connect(reader_.get(), &comm32::SerialReader::ReadFailed, this,
          [this, run](const QString& reason, bool hungUp) {
            if (run != run_ || !IsOpen()) return;  // that run has ended
            const std::string why =
                hungUp ? std::string(i18n::LineHungUpText[MessageLanguage])
                       : reason.toStdString();
            emit OnReadFailed(QString::fromStdString(i18n::FormatText(
                                  i18n::PortReadFailedFormat[MessageLanguage],
                                  {CommPort.toStdString(), why})),
                              QString::fromStdString(why),
                              hungUp ? comm32::ErrorKind::kHangUp
                                     : comm32::ErrorKind::kReadFailed);
          });
  thread_->start();
  if (!thread_->isRunning()) {
    Note("Reader thread not started");
    throw ECommsError(std::string(i18n::ReadThreadErrorText));
  }

  comm32::OpenFailure error;
  comm32::SerialReader* reader = reader_.get();
  QMetaObject::invokeMethod(
      reader, [reader, &error] { error = reader->Open(); },
      Qt::BlockingQueuedConnection);
  if (!error.message.empty()) {
    throw ECommsError(error.message, error.kind, line.systemName,
                      error.systemReason, error.cause);
  }
  undo.armed = false;
}

void TComm32::ClosePort() {
  if (!IsOpen()) return;
  Note("Closing");
  ++run_;
  StopReader();
}

void TComm32::StopReader() {
  if (reader_ && thread_ && thread_->isRunning()) {
    comm32::SerialReader* reader = reader_.get();
    QMetaObject::invokeMethod(
        reader, [reader] { reader->Stop(); }, Qt::BlockingQueuedConnection);
  }
  if (thread_) {
    thread_->quit();
    thread_->wait();
  }
  reader_.reset();
  thread_.reset();
  Note("Closed");
  trace_.reset();
}

namespace {
// A pass of the event loop hands over chunks for about this long.
constexpr qint64 kDeliveryBudgetNs = 8'000'000;
}  // namespace

void TComm32::Enqueue(QByteArray chunk) {
  {
    const std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(chunk));
    ++backlog_;
  }
  PostNotification();
}

void TComm32::PostNotification() {
  bool post = false;
  {
    const std::lock_guard lock(queueMutex_);
    post = !notified_;
    notified_ = true;
  }
  if (post) {
    QMetaObject::invokeMethod(
        this, [this] { HandOverQueued(true); }, Qt::QueuedConnection);
  }
}

void TComm32::HandOverQueued(bool budgeted) {
  {
    const std::lock_guard lock(queueMutex_);
    notified_ = false;
    for (QByteArray& chunk : queue_) taken_.push_back(std::move(chunk));
    queue_.clear();
  }
  QElapsedTimer spent;
  spent.start();
  bool first = true;
  qint64 dearest = 0;  // the costliest chunk of this pass so far
  while (!taken_.empty()) {
    // The pass ends before it would outrun its budget: the next chunk may
    // cost as much as the dearest so far (a memory dump with the trace on
    // costs several milliseconds), and the views still refresh and paint
    // after it within the frame.
    const qint64 before = spent.nsecsElapsed();
    if (budgeted && !first && before + dearest >= kDeliveryBudgetNs) {
      PostNotification();  // the rest in the next pass
      break;
    }
    first = false;
    const QByteArray chunk = std::move(taken_.front());
    taken_.pop_front();
    --backlog_;
    emit OnReceiveData(this, chunk);
    dearest = std::max(dearest, spent.nsecsElapsed() - before);
  }
  ResumeReaderIfRoom();
}

void TComm32::ResumeReaderIfRoom() {
  if (!readerHeld_ || backlog_.load() > MaxQueuedChunks / 2 || !reader_) {
    return;
  }
  readerHeld_ = false;
  QMetaObject::invokeMethod(reader_.get(), &comm32::SerialReader::Resume,
                            Qt::QueuedConnection);
}

void TComm32::DeliverQueuedChunks() { HandOverQueued(false); }

std::size_t TComm32::QueuedChunkCount() const { return backlog_.load(); }

std::uint64_t TComm32::BytesRead() const {
  return reader_ ? reader_->BytesRead() : 0;
}
