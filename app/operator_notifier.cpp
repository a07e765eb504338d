/*
 * Turns the station's signals into desktop notifications: a line lost or back, failures, and
 * changes of the inputs the operator has chosen. The choice is made in each lamp's context menu,
 * kept as one bit per input in watched_ and stored in the settings file. last_ holds the previous
 * report, against which a new one is compared. The messages about the line share one tag, by which
 * the run's end takes them off the screen.
 */
#include "app/operator_notifier.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "station/qt_text.h"
#include "station/reconnect.h"

namespace {

const QString kLineTag = QStringLiteral("line");
// The settings file's key: the chosen inputs' numbers, "1,5,16".
const QString kWatchedKey = QStringLiteral("notify/inputs");

// FormatText is called with a braced list, whose length is fixed where it is written, hence one
// branch for each count. One or two arguments are handled; any other number gives an empty text.
QString Format(i18n::Text format, std::initializer_list<QString> args) {
  std::vector<std::string> texts;
  for (const QString& a : args) texts.push_back(a.toStdString());
  std::string out;
  if (texts.size() == 1) out = i18n::FormatText(format, {texts[0]});
  if (texts.size() == 2) out = i18n::FormatText(format, {texts[0], texts[1]});
  return QString::fromStdString(out);
}

}  // namespace

OperatorNotifier::OperatorNotifier(station::Station& station,
                                   const InputLamps& lamps, Context context,
                                   QObject* parent)
    : QObject(parent), station_(station), context_(std::move(context)) {
  setObjectName(QStringLiteral("OperatorNotifier"));
  // -1 stands for no report yet, so the first report of an input is never taken for a change.
  last_.fill(-1);
  for (int i = 1; i <= i18n::kInputCount; ++i) {
    InputLamp* lamp = lamps.Lamp(i);
    auto* action = new QAction(lamp);
    action->setObjectName(QStringLiteral("NotifyInput%1").arg(i));
    action->setCheckable(true);
    lamp->addAction(action);
    lamp->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A click in the menu arrives here. SetWatched ticks the action too, so a choice made in code
    // and one made by hand take the same path.
    connect(action, &QAction::toggled, this,
            [this, i](bool on) { SetWatched(i, on); });
    actions_[i - 1] = action;
  }
  // Needs all the actions, since it sets their ticks.
  LoadWatched();
  SetLanguage(context_.language());

  using station::Station;
  connect(&station, &Station::lineLost, this, &OperatorNotifier::LineLost);
  connect(&station, &Station::lineBack, this, &OperatorNotifier::LineBack);
  connect(&station, &Station::failed, this, &OperatorNotifier::Failed);
  connect(&station, &Station::statusReported, this,
          [this](std::uint8_t, const decoder::InputStates& states) {
            StatusReported(states);
          });
  // Only the step from idle to running forgets the last report. A return to running from another
  // state keeps it, so an input that changed in the meantime is still announced.
  connect(&station, &Station::runStateChanged, this,
          [this](station::RunState from, station::RunState to) {
            // A new run: its first report is no change.
            if (from == station::RunState::kIdle &&
                to == station::RunState::kRunning) {
              last_.fill(-1);
            }
            // Stop COM or the close ends the run: what it said of its line
            // is over.
            if ((to == station::RunState::kIdle ||
                 to == station::RunState::kClosed) &&
                lineShown_) {
              lineShown_ = false;
              notifications_.close(kLineTag);
            }
          });
  // The program's end takes its notifications off the screen.
  connect(qApp, &QCoreApplication::aboutToQuit, this,
          [this] { notifications_.closeAll(); });
}

// Covers the case where the notifier goes before the application quits.
OperatorNotifier::~OperatorNotifier() { notifications_.closeAll(); }

void OperatorNotifier::SetLanguage(i18n::Language language) {
  for (QAction* action : actions_) {
    action->setText(FromUtf8(i18n::NotifyInputMenuText[language]));
  }
}

// Inputs count from 1 and bits from 0, so `input` must be 1 to 16.
bool OperatorNotifier::Watched(int input) const {
  return (watched_ >> (input - 1)) & 1;
}

// For input 5 the bit is 16.
void OperatorNotifier::SetWatched(int input, bool watched) {
  const auto bit = static_cast<std::uint16_t>(1u << (input - 1));
  const auto before = watched_;
  watched_ = watched ? watched_ | bit : watched_ & ~bit;
  // This emits toggled when the tick changes, which calls SetWatched again. watched_ is set
  // already, so the inner call finds no difference and the file is written once, by the outer
  // call.
  actions_[input - 1]->setChecked(watched);
  if (watched_ != before) StoreWatched();
}

// Only a plain file is read or written: never a FIFO or a device.
bool OperatorNotifier::SettingsFileUsable() const {
  // Without a file name the choice lasts for this run only.
  if (context_.settingsFile.isEmpty()) return false;
  const QFileInfo info(context_.settingsFile);
  return !info.exists() || info.isFile();
}

void OperatorNotifier::LoadWatched() {
  if (!SettingsFileUsable()) return;
  const QSettings settings(context_.settingsFile, QSettings::IniFormat);
  const QStringList inputs =
      settings.value(kWatchedKey).toString().split(u',', Qt::SkipEmptyParts);
  // Entries that are not a number from 1 to 16 are passed over and the rest still count: from
  // "1,x,17, 5" inputs 1 and 5 are taken.
  for (const QString& text : inputs) {
    bool ok = false;
    const int input = text.trimmed().toInt(&ok);
    if (ok && input >= 1 && input <= i18n::kInputCount) {
      watched_ |= static_cast<std::uint16_t>(1u << (input - 1));
    }
  }
  for (int i = 1; i <= i18n::kInputCount; ++i) {
    // Restoring a tick is not a choice of the operator, so it must not reach SetWatched.
    const QSignalBlocker quiet(actions_[i - 1]);
    actions_[i - 1]->setChecked(Watched(i));
  }
}

void OperatorNotifier::StoreWatched() const {
  // A choice the operator made is kept at once; a file that cannot be
  // written costs the next start the choice, never this run.
  if (!SettingsFileUsable()) return;
  QStringList inputs;
  for (int i = 1; i <= i18n::kInputCount; ++i) {
    if (Watched(i)) inputs << QString::number(i);
  }
  // With no input chosen the key is written with an empty text, which loads as no inputs. The file
  // is written at the latest when this object goes out of scope.
  QSettings settings(context_.settingsFile, QSettings::IniFormat);
  settings.setValue(kWatchedKey, inputs.join(u','));
}

// An expireMs of 0 is used for what must stay until dismissed and -1 for the rest. The tag is
// empty for messages that are not closed by tag later.
void OperatorNotifier::Show(const QString& summary, const QString& body,
                            NotificationUrgency urgency, int expireMs,
                            const QString& tag) {
  notifications_.show({summary, body, urgency, expireMs, tag});
}

void OperatorNotifier::LineLost(const QString& reason) {
  const i18n::Language language = context_.language();
  // Critical and kept until dismissed: nobody may be at the screen.
  // A run started at launch on a port not there yet lost no line.
  const auto& title = station_.WaitingForFirstOpen()
                          ? i18n::NotifyPortNotOpenedFormat
                          : i18n::NotifyLineLostFormat;
  Show(Format(title[language], {context_.port()}), reason,
       NotificationUrgency::Critical, 0, kLineTag);
  // Lets the end of the run close this message. LineBack leaves the flag set, so its message,
  // under the same tag, goes then too.
  lineShown_ = true;
}

void OperatorNotifier::LineBack(std::chrono::seconds away) {
  const i18n::Language language = context_.language();
  const QString detail =
      Format(i18n::LineBackDetailFormat[language],
             {context_.port(), FromUtf8(reconnect::AwayText(away))});
  Show(Format(i18n::NotifyLineBackFormat[language], {context_.port()}), detail,
       NotificationUrgency::Normal, -1, kLineTag);
}

void OperatorNotifier::Failed(station::FailureKind kind,
                              const QString& message) {
  const i18n::Language language = context_.language();
  switch (kind) {
    case station::FailureKind::kSave:
      return Show(FromUtf8(i18n::NotifySaveFailedText[language]), message,
                  NotificationUrgency::Critical, -1, {});
    case station::FailureKind::kJournal:
      return Show(FromUtf8(i18n::NotifyJournalFailedText[language]), message,
                  NotificationUrgency::Critical, -1, {});
    // The flag is cleared because the run's change to idle would otherwise close the very message
    // shown here.
    case station::FailureKind::kLine:
      // Reconnect off: the line is lost and the run has ended; this one
      // stays until dismissed.
      lineShown_ = false;
      return Show(
          Format(i18n::NotifyLineLostFormat[language], {context_.port()}),
          message, NotificationUrgency::Critical, 0, kLineTag);
    // Other failures give no notification.
    case station::FailureKind::kOther:
      break;
  }
}

void OperatorNotifier::RunRecovered(const QString& notice) {
  Show(FromUtf8(i18n::NotifyRecoveredText[context_.language()]), notice,
       NotificationUrgency::Normal, -1, {});
}

void OperatorNotifier::StatusReported(const decoder::InputStates& states) {
  const i18n::Language language = context_.language();
  for (int i = 0; i < i18n::kInputCount; ++i) {
    const int before = last_[i];
    // Remembered for unwatched inputs too, so an input chosen in mid-run is compared with its
    // latest report and not with an old one.
    last_[i] = states[i];
    // For a watched input the reports 0, 1, 1, 0 of a new run give two notifications: on at the
    // second and off at the fourth.
    if (before < 0 || before == states[i] || !Watched(i + 1)) continue;
    const i18n::StateWords& words = i18n::StateWord[language];
    // The tag carries the input's number, such as "input5", so different inputs have separate
    // notifications.
    Show(Format(i18n::NotifyInputFormat[language],
                {context_.name(i + 1),
                 FromUtf8(states[i] ? words.on : words.off)}),
         {}, NotificationUrgency::Normal, -1,
         QStringLiteral("input%1").arg(i + 1));
  }
}
