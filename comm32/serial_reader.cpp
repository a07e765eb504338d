#include "comm32/serial_reader.h"

#include <QTimer>
#include <algorithm>

#include "comm32/hang_up.h"
#include "comm32/kept_line_flags.h"
#include "comm32/port_device_check.h"
#include "comm32/port_lock.h"
#include "comm32/trace_file.h"
#include "i18n/format.h"
#include "i18n/texts.h"

namespace comm32 {

namespace {

// A speed as the operator typed it: the field's integer was stored unsigned.
std::string SpeedText(std::uint32_t baud) {
  return std::to_string(static_cast<std::int32_t>(baud));
}

}  // namespace

SerialReader::SerialReader(LineSettings settings, TraceFile* trace)
    : settings_(std::move(settings)),
      trace_(trace),
      gathered_(std::chrono::milliseconds(settings_.readIntervalMs),
                static_cast<std::size_t>(kMaxChunk)) {}

SerialReader::~SerialReader() = default;

void SerialReader::Note(const std::string& text) {
  if (trace_) trace_->Line(text);
}

OpenFailure SerialReader::Open() {
  const KeptLineFlags kept = ReadKeptLineFlags(settings_.systemName);
  port_ = new QSerialPort(this);
  port_->setPortName(QString::fromStdString(settings_.systemName));
  if (!port_->open(QIODevice::ReadWrite)) {
    const std::string reason = port_->errorString().toStdString();
    Note("Open failed: " + reason);
    const QSerialPort::SerialPortError why = port_->error();
    ClosePortObject();
    const bool missing = why == QSerialPort::DeviceNotFoundError;
    const bool refused = why == QSerialPort::PermissionError;
    return {std::string(i18n::PortOpenErrorText),
            missing   ? ErrorKind::kPortMissing
            : refused ? ErrorKind::kPortBusy
                      : ErrorKind::kOpenFailed,
            reason,
            missing   ? OpenCause::kMissing
            : refused ? PermissionRefusalCause(settings_.systemName)
                      : OpenCause::kUnknown};
  }
  // Qt's lock file goes by the name opened and root passes TIOCEXCL; the
  // lock on the device itself holds for every name of it and every user.
  if (!LockPortExclusively(port_->handle())) {
    Note("Open failed: the port is locked by another program");
    ClosePortObject();
    return {std::string(i18n::PortOpenErrorText),
            ErrorKind::kPortBusy,
            {},
            OpenCause::kLocked};
  }

  const std::uint32_t baud = settings_.baudRate;
  const bool baudOk = baud >= 1 && baud <= std::uint32_t{INT32_MAX} &&
                      port_->setBaudRate(static_cast<qint32>(baud));
  if (!baudOk) {
    Note("Speed refused: " + SpeedText(baud) + " " +
         port_->errorString().toStdString());
    ClosePortObject();
    return {i18n::FormatText(i18n::PortRejectsSpeedFormat[settings_.language],
                             {settings_.commPort, SpeedText(baud)}),
            ErrorKind::kSettingRefused,
            {}};
  }
  const std::uint32_t bits = settings_.dataBits;
  const bool bitsOk =
      bits >= 5 && bits <= 8 &&
      port_->setDataBits(static_cast<QSerialPort::DataBits>(bits));
  if (!bitsOk) {
    const std::string value = std::to_string(static_cast<std::int32_t>(bits));
    Note("Data bits refused: " + value + " " +
         port_->errorString().toStdString());
    ClosePortObject();
    return {
        i18n::FormatText(i18n::PortRejectsDataBitsFormat[settings_.language],
                         {settings_.commPort, value}),
        ErrorKind::kSettingRefused,
        {}};
  }
  if (!port_->setStopBits(QSerialPort::OneStop)) {
    Note("One stop bit refused: " + port_->errorString().toStdString());
    ClosePortObject();
    return {std::string(i18n::PortOpenErrorText),
            ErrorKind::kSettingRefused,
            {},
            OpenCause::kUnknown};
  }

  if (!RestoreKeptLineFlags(*port_, kept)) {
    Note("Parity and flow control could not be kept as the driver had them");
  }

  // While reading is held, the port object buffers no more than this; the
  // rest waits in the system's buffers, and the device's flow control.
  port_->setReadBufferSize(kReadBufferSize);

  gap_ = new QTimer(this);
  gap_->setSingleShot(true);
  gap_->setTimerType(Qt::PreciseTimer);
  gap_->setInterval(settings_.readIntervalMs);
  connect(gap_, &QTimer::timeout, this, &SerialReader::Flush);
  connect(port_, &QSerialPort::readyRead, this, &SerialReader::OnReadyRead);
  connect(port_, &QSerialPort::errorOccurred, this, &SerialReader::OnError);
  Note("Line set: " + std::to_string(baud) + " bit/s, " + std::to_string(bits) +
       " data bits, 1 stop bit; reading");
  // Bytes that came while the port was being set up.
  if (port_->bytesAvailable() > 0) OnReadyRead();
  return {};
}

void SerialReader::OnReadyRead() {
  if (!port_) return;
  // When the bytes of the chunk being gathered are older than ReadInterval,
  // that chunk ended before these came, even if the timer has not run yet.
  if (gathered_.EndedBy(ChunkGatherer::Clock::now())) Flush();

  bool got = false;
  while (port_ && port_->bytesAvailable() > 0) {
    if (hasRoom_ && !hasRoom_()) break;  // Resume() reads on
    const qint64 room = static_cast<qint64>(gathered_.Room());
    const QByteArray bytes =
        port_->read(std::min(port_->bytesAvailable(), room));
    got = true;
    const bool full =
        gathered_.Add(std::string_view(bytes.constData(),
                                       static_cast<std::size_t>(bytes.size())),
                      ChunkGatherer::Clock::now());
    bytesRead_ += static_cast<std::uint64_t>(bytes.size());
    if (full) Flush();
  }
  if (!got) return;
  if (gathered_.Empty()) {
    gap_->stop();
  } else {
    gap_->start();
  }
}

void SerialReader::Resume() {
  if (port_) OnReadyRead();
}

void SerialReader::Flush() {
  if (gathered_.Empty()) return;
  const std::string chunk = gathered_.HandOver();
  emit ChunkRead(
      QByteArray(chunk.data(), static_cast<qsizetype>(chunk.size())));
}

void SerialReader::OnError(QSerialPort::SerialPortError error) {
  if (!port_ || failed_ || error == QSerialPort::NoError ||
      error == QSerialPort::TimeoutError) {
    return;
  }
  failed_ = true;
  // A read that ends because the line hung up has no error number of its
  // own; what Qt shows then is a stale one.
  hungUp_ = HungUp(*port_);
  failure_ = hungUp_ ? QString() : port_->errorString();
  Note("Read failed: " +
       (hungUp_ ? std::string(i18n::LineHungUpText[i18n::lgEnglish])
                : failure_.toStdString()));
  // What was read before the failure is still a chunk of its own.
  gap_->stop();
  Flush();
  // The port is inside its own signal here: it is closed once that returns.
  port_->disconnect(this);
  QMetaObject::invokeMethod(this, &SerialReader::FinishFailure,
                            Qt::QueuedConnection);
}

void SerialReader::FinishFailure() {
  ClosePortObject();
  emit ReadFailed(failure_, hungUp_);
}

void SerialReader::Stop() {
  if (gap_) gap_->stop();
  if (kGatheredChunkAtClose == GatheredChunkAtClose::kHandOver) {
    Flush();
  } else {
    gathered_.HandOver();
  }
  if (port_ && port_->isOpen()) port_->clear(QSerialPort::Input);
  ClosePortObject();
  delete gap_;
  gap_ = nullptr;
}

void SerialReader::ClosePortObject() {
  if (!port_) return;
  port_->disconnect(this);
  if (port_->isOpen()) port_->close();
  // Deleted here, on the thread that created its notifiers.
  delete port_;
  port_ = nullptr;
}

}  // namespace comm32
