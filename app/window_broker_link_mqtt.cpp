/*
 * Runs the MQTT publishing of one station and tells its state in a label on the form. Start()
 * makes the label and the publisher only when the settings enable publishing, so the other methods
 * check for null pointers first. ShowStatus() writes the label from the refusal if there is one,
 * else from the publisher's state, and asks for the language on each call.
 */
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>

#include "app/window_broker_link.h"
#include "i18n/format.h"
#include "i18n/mqtt_texts.h"
#include "mqtt/broker_status.h"
#include "publish/station_publishing.h"
#include "station/qt_text.h"
#include "widgets/tool_tip_text.h"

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

WindowBrokerLink::WindowBrokerLink(station::Station& station, QWidget* form,
                                   std::function<i18n::Language()> language)
    : QObject(form),
      station_(station),
      form_(form),
      language_(std::move(language)) {}

// Stop() ends publishing while this object's members still exist; QObject would delete its
// children only after they are gone.
WindowBrokerLink::~WindowBrokerLink() { Stop(); }

void WindowBrokerLink::Start(const QString& settingsFile) {
  // Only a plain file is read, as for the window's own settings: a FIFO
  // would block the start.
  if (settingsFile.isEmpty() || !QFileInfo(settingsFile).isFile()) return;
  QSettings settings(settingsFile, QSettings::IniFormat);
  const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
  // With publishing off label_ stays null, so ShowStatus() does nothing and problems found in the
  // group are not shown.
  if (!loaded.config.enabled) return;
  // Left of the timeline button, above the save note; the whole text is the
  // tip where it does not fit.
  label_ = new QLabel(form_);
  label_->setObjectName(QStringLiteral("LabelMqtt"));
  label_->setGeometry(16, 616, 448, 17);
  label_->setTextFormat(Qt::PlainText);
  label_->show();
  publishing_ = new StationPublishing(station_, loaded.config, {}, this);
  // Connected before Start() below, so that a change reported during it reaches the label.
  connect(publishing_, &StationPublishing::statusChanged, this,
          [this] { ShowStatus(); });
  connect(publishing_, &StationPublishing::eventsLeftOut, this,
          [this](qint64 n) {
            // This text stays until the next ShowStatus() replaces it.
            brokerText_ = i18n::FormatText(
                i18n::MqttOverflowFormat[language_()], {std::to_string(n)});
            label_->setText(FromUtf8(brokerText_));
            label_->setToolTip(ToolTipText(label_->text()));
          });
  std::vector<mqtt::Problem> problems = loaded.problems;
  // Problems found while reading keep the publisher from being started at all.
  if (problems.empty()) problems = publishing_->Start();
  if (!problems.empty()) {
    // Refused with what is wrong, in the window's language from now on.
    delete publishing_;
    publishing_ = nullptr;
    // Holds its own copy of the problems, since the local vector ends with this method.
    refusedText_ = [problems](i18n::Language l) {
      return ProblemsText(l, problems);
    };
  }
  ShowStatus();
}

void WindowBrokerLink::Stop() {
  delete publishing_;
  // Null again, so that a second Stop() deletes nothing and PublishRecovery() returns early.
  publishing_ = nullptr;
}

void WindowBrokerLink::ShowStatus() {
  if (label_ == nullptr) return;
  const i18n::Language l = language_();
  if (refusedText_) {
    label_->setText(FromUtf8(
        i18n::FormatText(i18n::MqttStateRefusedFormat[l], {refusedText_(l)})));
  } else if (publishing_ != nullptr) {
    brokerText_.clear();
    label_->setText(FromUtf8(mqtt::StatusText(l, publishing_->Status())));
  }
  label_->setToolTip(ToolTipText(label_->text()));
}

void WindowBrokerLink::PublishRecovery(const QString& notice) {
  if (publishing_ == nullptr) return;
  mqtt::LogEvent e;
  e.kind = mqtt::EventKind::kRecovery;
  e.at = QDateTime::currentDateTimeUtc();
  e.text = notice.toStdString();
  e.language = language_();
  publishing_->publisher().Publish(std::move(e));
}
