// The station to the plant's broker: started from the [mqtt] group of the
// settings file, its state shown under the log.
#include <QFileInfo>
#include <QLabel>
#include <QSettings>

#include "app/Unit1.h"
#include "i18n/format.h"
#include "i18n/mqtt_texts.h"
#include "mqtt/broker_status.h"
#include "publish/station_publishing.h"
#include "station/qt_text.h"

namespace {

std::string ProblemsText(i18n::Language l,
                         const std::vector<mqtt::Problem>& problems) {
  std::string text;
  for (const mqtt::Problem& p : problems) {
    if (!text.empty()) text += ' ';
    text += mqtt::ProblemText(l, p);
  }
  return text;
}

}  // namespace

void TForm1::StartPublishing() {
  // Only a plain file is read, as for the window's own settings: a FIFO
  // would block the start.
  if (options_.settingsFile.isEmpty() ||
      !QFileInfo(options_.settingsFile).isFile())
    return;
  QSettings settings(options_.settingsFile, QSettings::IniFormat);
  const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
  if (!loaded.config.enabled) return;
  LabelMqtt = new QLabel(this);
  LabelMqtt->setObjectName(QStringLiteral("LabelMqtt"));
  LabelMqtt->setGeometry(16, 616, 769, 17);
  LabelMqtt->show();
  publishing_ = new StationPublishing(*station_, loaded.config, {}, this);
  connect(publishing_, &StationPublishing::statusChanged, this,
          [this] { ShowBrokerStatus(); });
  connect(publishing_, &StationPublishing::eventsLeftOut, this,
          [this](qint64 n) {
            brokerText_ = i18n::FormatText(i18n::MqttOverflowFormat[Language()],
                                           {std::to_string(n)});
            LabelMqtt->setText(Q(brokerText_));
          });
  std::vector<mqtt::Problem> problems = loaded.problems;
  if (problems.empty()) problems = publishing_->Start();
  if (!problems.empty()) {
    // Refused with what is wrong, in the window's language from now on.
    delete publishing_;
    publishing_ = nullptr;
    refusedText_ = [problems](i18n::Language l) {
      return ProblemsText(l, problems);
    };
  }
  ShowBrokerStatus();
}

void TForm1::StopPublishing() {
  delete publishing_;
  publishing_ = nullptr;
}

void TForm1::ShowBrokerStatus() {
  if (LabelMqtt == nullptr) return;
  const i18n::Language l = Language();
  if (refusedText_) {
    LabelMqtt->setText(Q(
        i18n::FormatText(i18n::MqttStateRefusedFormat[l], {refusedText_(l)})));
    return;
  }
  if (publishing_ == nullptr) return;
  brokerText_.clear();
  LabelMqtt->setText(Q(mqtt::StatusText(l, publishing_->Status())));
}

void TForm1::PublishRecovery(const QString& notice) {
  if (publishing_ == nullptr) return;
  mqtt::LogEvent e;
  e.kind = mqtt::EventKind::kRecovery;
  e.at = QDateTime::currentDateTimeUtc();
  e.text = notice.toStdString();
  e.language = Language();
  publishing_->publisher().Publish(std::move(e));
}
