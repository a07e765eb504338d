// Tells the operator, outside the window, what the window alone would not
// show while it is behind others or the screen is locked: a lost line (and
// its return; both closed when Stop COM or the close ends the run, and at
// the program's end), a failed save, a journal that cannot be written, a run of
// an earlier start recovered, and the changes of the inputs the operator chose
// on a lamp's context menu (kept in the settings file).
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "decoder/decoder_host.h"
#include "i18n/texts.h"
#include "station/station.h"
#include "widgets/desktop_notifications.h"
#include "widgets/input_lamps.h"

class QAction;

class OperatorNotifier : public QObject {
  Q_OBJECT

 public:
  struct Context {
    std::function<i18n::Language()> language;
    std::function<QString()> port;  // the run's port, as named
    std::function<QString(int input)> name;
    // Where the choices of inputs are kept; empty: for this run only.
    QString settingsFile;
  };

  // Follows `station`; puts the choice on each lamp's context menu.
  OperatorNotifier(station::Station& station, const InputLamps& lamps,
                   Context context, QObject* parent);
  ~OperatorNotifier() override;

  // Called with the notice of each run recovered at start.
  void RunRecovered(const QString& notice);

  bool Watched(int input) const;
  void SetWatched(int input, bool watched);
  // The lamp's menu entry of `input`.
  QAction* WatchAction(int input) const { return actions_.at(input - 1); }
  void SetLanguage(i18n::Language language);

  DesktopNotifications& Notifications() { return notifications_; }

 private:
  void LineLost(const QString& reason);
  void LineBack(std::chrono::seconds away);
  void Failed(station::FailureKind kind, const QString& message);
  void StatusReported(const decoder::InputStates& states);
  void Show(const QString& summary, const QString& body,
            NotificationUrgency urgency, int expireMs, const QString& tag);
  bool SettingsFileUsable() const;
  void LoadWatched();
  void StoreWatched() const;

  const station::Station& station_;
  Context context_;
  DesktopNotifications notifications_;
  std::array<QAction*, i18n::kInputCount> actions_{};
  std::uint16_t watched_ = 0;  // bit i: input i + 1
  // The line's notification (lost, or back) of a run still going is shown.
  bool lineShown_ = false;
  // The states the run last reported; -1 before its first report.
  std::array<int, i18n::kInputCount> last_{};
};
