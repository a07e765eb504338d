// The plant view's side of the alarms: the book of alarms fed from the
// window's messages, the list that shows them, the blinking, the shelvings
// that end and the silences that begin (a tick a second), the operator's
// decisions published retained on the alarm topics, and one desktop
// notification per alarm that follows it: raised when it becomes active,
// replaced when acknowledged, closed when it is normal again, shelved or
// out of service, and at the view's end.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "i18n/texts.h"
#include "mqtt/payloads.h"
#include "plant/alarm_book.h"
#include "plantview/alarm_look.h"

class AlarmList;
class DesktopNotifications;
class QTimer;

class AlarmDesk : public QObject {
  Q_OBJECT

 public:
  struct Context {
    QString prefix;
    std::function<std::int64_t()> now;  // the view's clock
    // Publishes a retained message; false when it could not be sent.
    std::function<bool(const QString& topic, const QByteArray& payload)>
        publish;
    // The name a station published for input n.
    std::function<QString(const QString& station, int input)> inputName;
  };

  AlarmDesk(Context context, DesktopNotifications& notifications,
            QObject* parent = nullptr);
  ~AlarmDesk() override;

  void SetRules(plant::AlarmRules rules);
  void SetLanguage(i18n::Language language);
  // Unacknowledged active alarms blink once a second unless set off.
  void SetBlinking(bool blinking);
  bool Blinking() const { return blinking_; }
  // The blinking's phase now.
  bool Lit() const { return lit_; }

  // A station after one of its messages (`retained`: a retained one).
  void Observe(const plant::Station& station, bool retained);
  // The station's run ended (Stop COM: its line is idle): what was said
  // of its lost line is over on the screen; the alarm stays in the list
  // until it is acknowledged.
  void RunEnded(const QString& station);
  // A message from the station that changed nothing.
  void Heard(const QString& station) { book_.Heard(station, context_.now()); }
  // A message on an alarm topic; false when it is no decision.
  bool TakeDecision(const plant::AlarmTopic& topic, const QByteArray& payload);
  // Shelvings that end, stations that fell silent: called each second.
  void Tick();

  // The operator's decision on `alarms`: applied here at once and
  // published for every view; false when the broker did not get it.
  // `minutes`: how long a shelving lasts.
  bool Decide(const std::vector<int>& alarms, mqtt::AlarmDecision::Kind kind,
              const QString& who, const QString& note, int minutes = 0);

  // The alarms a decision of `kind` applies to among `alarms`.
  std::vector<int> Applicable(const std::vector<int>& alarms,
                              mqtt::AlarmDecision::Kind kind) const;
  // Every alarm of a station.
  std::vector<int> AlarmsOf(const QString& station) const;
  // The most urgent look of a station's alarms.
  AlarmLook StationLook(const QString& station) const;
  // True when any of the station's alarms wants an answer.
  bool StationUnacknowledged(const QString& station) const;

  const plant::AlarmBook& Book() const { return book_; }
  AlarmList* List() const { return list_; }

  // Takes every alarm's notification off the screen: the view's end.
  void CloseNotifications();

 signals:
  // Stations whose alarms changed (their rows to redraw).
  void stationsChanged(const QStringList& stations);
  // The blinking's phase changed.
  void blinked();
  // Before and after the list's rows are made anew.
  void listRebuilding();
  void listRebuilt();

 private:
  void Handle(const std::vector<plant::AlarmBook::Change>& changes);
  void Notify(const plant::AlarmBook::Change& change);
  QString Tag(const plant::Alarm& a) const;
  QString Summary(const plant::Alarm& a) const;
  QString Body(const plant::Alarm& a) const;

  Context context_;
  DesktopNotifications& notifications_;
  plant::AlarmBook book_;
  AlarmList* list_;
  i18n::Language language_ = i18n::lgLatvian;
  bool blinking_ = true;
  bool lit_ = true;
  QTimer* blink_;
  QTimer* tick_;
  // The alarms with a notification on screen.
  std::vector<bool> notified_;
};
