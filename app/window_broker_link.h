// The window's link to the plant's broker: publishing started from the
// [mqtt] group of the settings file, its state shown under the log in the
// language of the moment. Built without libmosquitto it does nothing, and
// the group stays as it is.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "i18n/texts.h"

class QLabel;
class QWidget;
class StationPublishing;
namespace station {
class Station;
}

class WindowBrokerLink : public QObject {
 public:
  WindowBrokerLink(station::Station& station, QWidget* form,
                   std::function<i18n::Language()> language);
  ~WindowBrokerLink() override;

  // Publishing begins when the file's [mqtt] group enables it.
  void Start(const QString& settingsFile);
  // "offline" while the station still stands.
  void Stop();
  // The broker's state again, in the language of the moment.
  void ShowStatus();
  // A recovery at start told to the broker too, as the operator reads it.
  void PublishRecovery(const QString& notice);

 private:
  // Unused where the program is built without libmosquitto.
  [[maybe_unused]] station::Station& station_;
  [[maybe_unused]] QWidget* form_;
  std::function<i18n::Language()> language_;
  [[maybe_unused]] StationPublishing* publishing_ = nullptr;
  // LabelMqtt, shown only while publishing is on.
  [[maybe_unused]] QLabel* label_ = nullptr;
  std::string brokerText_;  // the last announcement of a gap
  // Why the settings were refused, in a language.
  std::function<std::string(i18n::Language)> refusedText_;
};
