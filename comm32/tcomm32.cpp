#include "comm32/tcomm32.h"

#include <QCoreApplication>
#include <QThread>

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

void TComm32::OpenPort() {
  if (IsOpen()) throw ECommsError(std::string(i18n::PortAlreadyOpenText));

  if (!CommsLogFileName.empty()) {
    trace_ = std::make_unique<comm32::TraceFile>(CommsLogFileName);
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
  line.commPort = CommPort.toStdString();
  line.systemName = comm32::SystemPortName(line.commPort);
  line.baudRate = BaudRate;
  line.dataBits = Bits;
  line.readIntervalMs = ReadInterval;
  Note("Opening " + line.commPort + " (" + line.systemName + ")");

  if (const auto refusal = comm32::CheckPortDevice(line.systemName)) {
    Note(refusal->note);
    throw ECommsError(refusal->message);
  }

  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("Comm321 reader"));
  reader_ = std::make_unique<comm32::SerialReader>(line, trace_.get());
  reader_->moveToThread(thread_.get());
  connect(reader_.get(), &comm32::SerialReader::ChunkRead, this,
          [this](const QByteArray& chunk) { emit OnReceiveData(this, chunk); });
  const unsigned run = ++run_;
  connect(reader_.get(), &comm32::SerialReader::ReadFailed, this,
          [this, run](const QString& reason) {
            if (run != run_ || !IsOpen()) return;  // that run has ended
            emit OnReadFailed(QString::fromStdString(i18n::FormatText(
                i18n::PortReadFailedFormat,
                {CommPort.toStdString(), reason.toStdString()})));
          });
  thread_->start();
  if (!thread_->isRunning()) {
    Note("Reader thread not started");
    throw ECommsError(std::string(i18n::ReadThreadErrorText));
  }

  std::string error;
  comm32::SerialReader* reader = reader_.get();
  QMetaObject::invokeMethod(
      reader, [reader, &error] { error = reader->Open(); },
      Qt::BlockingQueuedConnection);
  if (!error.empty()) throw ECommsError(error);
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

void TComm32::DeliverQueuedChunks() {
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
