/*
 * Hands the station's line calls on to a TComm32 and brings the component's events back as calls
 * of the station. Connect() has to run before data or read failures can reach the station, and
 * once only, since a second call would deliver each chunk twice.
 */
#include "station/comm32_line.h"

#include <exception>

#include "comm32/tcomm32.h"
#include "station/station.h"

namespace station {

Comm32Line::Comm32Line(QObject* owner) : comm_(new TComm32(owner)) {
  comm_->setObjectName(QStringLiteral("Comm321"));
}

void Comm32Line::Connect(Station& station) {
  // The station is the connection's context object, so the connection ends with it and the
  // captured reference is not used afterwards.
  QObject::connect(comm_, &TComm32::OnReceiveData, &station,
                   [&station](TComm32*, const QByteArray& chunk) {
                     // An exception must not pass out through Qt's signal delivery; it becomes a
                     // failure the station reports, and the next chunk is still received.
                     try {
                       station.ReceiveChunk(
                           reinterpret_cast<const std::uint8_t*>(chunk.data()),
                           static_cast<std::size_t>(chunk.size()));
                     } catch (const std::exception& e) {
                       station.ReportFailure(e.what());
                     }
                   });
  QObject::connect(comm_, &TComm32::OnReadFailed, &station,
                   [&station](const QString& message, const QString& reason,
                              comm32::ErrorKind kind) {
                     station.LineFailed(
                         ECommsError(message.toStdString(), kind), reason);
                   });
}

void Comm32Line::SetPort(const QString& commPort) {
  comm_->CommPort = commPort;
}
QString Comm32Line::Port() const { return comm_->CommPort; }
void Comm32Line::SetSpeed(std::uint32_t baudRate) {
  comm_->BaudRate = baudRate;
}
void Comm32Line::SetBits(std::uint32_t bits) { comm_->Bits = bits; }
void Comm32Line::SetLanguage(i18n::Language language) {
  comm_->MessageLanguage = language;
}
void Comm32Line::Open() { comm_->OpenPort(); }
void Comm32Line::Reopen() { comm_->ReopenPort(); }
void Comm32Line::Close() { comm_->ClosePort(); }
bool Comm32Line::IsOpen() const { return comm_->IsOpen(); }
void Comm32Line::DeliverQueued() { comm_->DeliverQueuedChunks(); }

}  // namespace station
