/*
 * Carries alarm changes from plant::AlarmBook to the operator. Observe, TakeDecision, Tick and
 * Decide each ask the book what changed and give the answer to Handle, which updates
 * notifications, takes finished acknowledgements off the broker, starts or stops the blink timer,
 * rebuilds the list and emits the signals. An alarm is known throughout by its index in the book,
 * and notified_ runs parallel to those indexes. The DesktopNotifications object is held by
 * reference and used in the destructor, so it must outlive the desk.
 */
#include "plantview/alarm_desk.h"

#include <QTimer>
#include <algorithm>

#include "i18n/format.h"
#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "mqtt/topics.h"
#include "plantview/alarm_list.h"
#include "station/qt_text.h"
#include "widgets/desktop_notifications.h"

namespace {

using Kind = mqtt::AlarmDecision::Kind;

// Formats through UTF-8 std::string and back. A format with one place leaves b out, and an empty
// second argument is passed.
QString Fill(i18n::Text format, const QString& a, const QString& b = {}) {
  const std::string first = a.toStdString();
  const std::string second = b.toStdString();
  return QString::fromStdString(i18n::FormatText(format, {first, second}));
}

// The return after the switch serves kLow and also a value outside the enumeration, so each path
// returns an urgency.
NotificationUrgency UrgencyOf(plant::AlarmPriority priority) {
  switch (priority) {
    case plant::AlarmPriority::kHigh:
      return NotificationUrgency::Critical;
    case plant::AlarmPriority::kMedium:
      return NotificationUrgency::Normal;
    case plant::AlarmPriority::kLow:
      break;
  }
  return NotificationUrgency::Low;
}

}  // namespace

// The list is given book_ and context_.inputName, so both members must stay declared before list_.
// The name function is read from the member because the parameter has already been moved from.
// tick_ runs from here on, while blink_ waits until Handle finds something to blink.
AlarmDesk::AlarmDesk(Context context, DesktopNotifications& notifications,
                     QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      notifications_(notifications),
      list_(new AlarmList(book_, context_.inputName, this)),
      blink_(new QTimer(this)),
      tick_(new QTimer(this)) {
  // Half a second lit, half a second dark: once a second.
  blink_->setInterval(500);
  connect(blink_, &QTimer::timeout, this, [this] {
    lit_ = !lit_;
    emit blinked();
  });
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &AlarmDesk::Tick);
  tick_->start();
}

AlarmDesk::~AlarmDesk() { CloseNotifications(); }

void AlarmDesk::SetRules(plant::AlarmRules rules) {
  book_.SetRules(std::move(rules));
}

// The desk's own copy is for notification texts and the list keeps another for its cells. A
// notification already on screen keeps its old wording.
void AlarmDesk::SetLanguage(i18n::Language language) {
  language_ = language;
  list_->SetLanguage(language);
}

// The phase goes back to lit so that blinking switched off in a dark half does not leave the
// alarms dark.
void AlarmDesk::SetBlinking(bool blinking) {
  blinking_ = blinking;
  lit_ = true;
  if (!blinking_) blink_->stop();
  emit blinked();
}

void AlarmDesk::Observe(const plant::Station& station, bool retained) {
  Handle(book_.Observe(station, context_.now(), retained));
}

// The result says whether the payload was a decision, not whether it changed anything: a decision
// that changes nothing still returns true, and Handle returns at once on the empty list.
bool AlarmDesk::TakeDecision(const plant::AlarmTopic& topic,
                             const QByteArray& payload) {
  std::vector<plant::AlarmBook::Change> changes;
  const bool taken =
      book_.TakeDecision(topic, payload, context_.now(), changes);
  Handle(changes);
  return taken;
}

void AlarmDesk::Tick() { Handle(book_.Tick(context_.now())); }

// Keeps the given order but drops indexes outside the book and repeats: {2, 2, 99} in a book of
// ten gives {2} if the decision applies to alarm 2.
std::vector<int> AlarmDesk::Applicable(const std::vector<int>& alarms,
                                       Kind kind) const {
  std::vector<int> out;
  for (const int i : alarms) {
    if (i < 0 || static_cast<std::size_t>(i) >= book_.Alarms().size()) continue;
    const plant::AlarmStatus& s =
        book_.Alarms()[static_cast<std::size_t>(i)].status;
    bool applies = false;
    switch (kind) {
      case Kind::kAcknowledged:
        applies = s.Unacknowledged();
        break;
      case Kind::kShelved:
        // Shelving needs an unsuppressed alarm with something to silence, whereas taking out of
        // service is open to a normal or a shelved alarm too.
        applies = s.suppression == plant::Suppression::kNone &&
                  (s.active || s.state != plant::AlarmState::kNormal);
        break;
      case Kind::kOutOfService:
        applies = s.suppression != plant::Suppression::kOutOfService;
        break;
      case Kind::kUnshelved:
        applies = s.suppression == plant::Suppression::kShelved;
        break;
      case Kind::kInService:
        applies = s.suppression == plant::Suppression::kOutOfService;
        break;
    }
    if (applies && std::find(out.begin(), out.end(), i) == out.end()) {
      out.push_back(i);
    }
  }
  return out;
}

// Applies each decision to the book first and then publishes it. A failed publish makes the result
// false, but the local decision stays and the remaining alarms are still handled.
bool AlarmDesk::Decide(const std::vector<int>& alarms, Kind kind,
                       const QString& who, const QString& note, int minutes) {
  // One reading of the clock gives all the alarms decided together the same time.
  const std::int64_t now = context_.now();
  bool sent = true;
  std::vector<plant::AlarmBook::Change> changes;
  for (const int i : Applicable(alarms, kind)) {
    mqtt::AlarmDecision d;
    d.kind = kind;
    d.who = who;
    d.note = note;
    d.time = plant::CivilDateTime(now);
    if (kind == Kind::kShelved) {
      // The clock counts seconds: 30 minutes ends the shelving at now + 1800. Widening minutes
      // before multiplying keeps a large value from overflowing int.
      d.until = plant::CivilDateTime(now + std::int64_t{minutes} * 60);
    }
    if (auto change = book_.Decide(i, d, now)) changes.push_back(*change);
    const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(i)];
    const QString topic = mqtt::Topics(context_.prefix, a.station)
                              .alarm(plant::ConditionWord(a.condition));
    if (!context_.publish ||
        !context_.publish(topic, mqtt::AlarmDecisionPayload(d))) {
      sent = false;
    }
  }
  // Must follow the publishing. Handle may clear the same topic when the alarm is already normal,
  // and a decision published after that would stay retained on the broker.
  Handle(changes);
  return sent;
}

std::vector<int> AlarmDesk::AlarmsOf(const QString& station) const {
  std::vector<int> out;
  const auto& alarms = book_.Alarms();
  for (std::size_t i = 0; i < alarms.size(); ++i) {
    if (alarms[i].station == station) out.push_back(static_cast<int>(i));
  }
  return out;
}

// A station without alarms gets the default look.
AlarmLook AlarmDesk::StationLook(const QString& station) const {
  AlarmLook worst;
  for (const int i : AlarmsOf(station)) {
    const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(i)];
    const AlarmLook look = LookOf(a.status, a.priority);
    if (look.MoreUrgentThan(worst)) worst = look;
  }
  return worst;
}

bool AlarmDesk::StationUnacknowledged(const QString& station) const {
  for (const int i : AlarmsOf(station)) {
    if (book_.Alarms()[static_cast<std::size_t>(i)].status.Unacknowledged()) {
      return true;
    }
  }
  return false;
}

// Does everything that follows from a batch of changes. The early return matters because Tick
// comes here each second, mostly to find out whether there is work: without it the list would be
// rebuilt and the signals emitted each time.
void AlarmDesk::Handle(const std::vector<plant::AlarmBook::Change>& changes) {
  if (changes.empty()) return;
  QStringList stations;
  for (const plant::AlarmBook::Change& c : changes) {
    Notify(c);
    const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(c.alarm)];
    if (!stations.contains(a.station)) stations << a.station;
    // Normal again after an acknowledgement: the decision has done its
    // work, and is taken off the broker so no later view reads it as the
    // answer to an alarm it has not seen.
    const bool acknowledged =
        a.decision && a.decision->kind == Kind::kAcknowledged;
    // Looks at the book's present status rather than c.after, so with several changes of one alarm
    // in a batch the final state decides. In MQTT an empty retained payload removes the message
    // kept on the topic.
    if (acknowledged && a.status == plant::AlarmStatus{} && context_.publish) {
      context_.publish(mqtt::Topics(context_.prefix, a.station)
                           .alarm(plant::ConditionWord(a.condition)),
                       {});
    }
  }
  // Blink only while something blinks.
  bool anyBlinking = false;
  // Searches the whole book, since an alarm outside this batch may still need to blink.
  for (const plant::Alarm& a : book_.Alarms()) {
    if (a.status.suppression == plant::Suppression::kNone &&
        a.status.state == plant::AlarmState::kActiveUnacknowledged) {
      anyBlinking = true;
      break;
    }
  }
  // Starting a running QTimer restarts its interval, so changes arriving faster than every 500 ms
  // would hold the phase still without the isActive test.
  if (anyBlinking && blinking_ && !blink_->isActive()) blink_->start();
  if (!anyBlinking && blink_->isActive()) {
    blink_->stop();
    lit_ = true;
  }
  // The rebuild may reset the model, which clears a view's selection, so one signal comes before
  // it and one after. stationsChanged goes last, when book and list agree.
  emit listRebuilding();
  list_->Rebuild();
  emit listRebuilt();
  emit stationsChanged(stations);
}

// Identifies an alarm's notification by station and condition, so a later show or close can refer
// to the same one. It contains no translated text and therefore survives a change of language.
QString AlarmDesk::Tag(const plant::Alarm& a) const {
  return QStringLiteral("alarm\n") + a.station + u'\n' +
         plant::ConditionWord(a.condition);
}

QString AlarmDesk::Summary(const plant::Alarm& a) const {
  const QString name =
      a.condition.kind == plant::ConditionKind::kInput && context_.inputName
          ? mqtt::ShownText(context_.inputName(a.station, a.condition.input))
          : QString();
  return Fill(i18n::PlantAlarmSummaryFormat[language_],
              mqtt::ShownText(a.station),
              AlarmList::ConditionText(a, name, language_));
}

// The priority's numeric value picks the row of PlantPriorityTexts, so the enumeration and the
// table must keep the same order.
QString AlarmDesk::Body(const plant::Alarm& a) const {
  return Fill(
      i18n::PlantAlarmBodyFormat[language_],
      FromUtf8(
          i18n::PlantPriorityTexts[static_cast<int>(a.priority)][language_]),
      AlarmList::SinceText(a, language_));
}

// Compares the status before and after to decide whether to raise, replace or close. A change that
// fits none of the three leaves the screen as it is.
void AlarmDesk::Notify(const plant::AlarmBook::Change& c) {
  const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(c.alarm)];
  // The book can grow after the last change seen here: alarm 4 with two flags stored extends them
  // to five, the new ones false.
  if (notified_.size() <= static_cast<std::size_t>(c.alarm)) {
    notified_.resize(static_cast<std::size_t>(c.alarm) + 1, false);
  }
  // Suppression counts as not shown, so an unacknowledged active alarm whose shelving ends is
  // raised again although its state stayed the same.
  const auto shown = [](const plant::AlarmStatus& s, plant::AlarmState state) {
    return s.suppression == plant::Suppression::kNone && s.state == state;
  };
  const bool raised =
      shown(c.after, plant::AlarmState::kActiveUnacknowledged) &&
      !shown(c.before, plant::AlarmState::kActiveUnacknowledged);
  const bool acknowledged =
      shown(c.after, plant::AlarmState::kActiveAcknowledged) &&
      !shown(c.before, plant::AlarmState::kActiveAcknowledged);
  const bool over = c.after.state == plant::AlarmState::kNormal ||
                    c.after.suppression != plant::Suppression::kNone;
  if (raised) {
    // A high priority stays until dismissed: nobody may be at the screen.
    const NotificationUrgency urgency = UrgencyOf(a.priority);
    notifications_.show({Summary(a), Body(a), urgency,
                         urgency == NotificationUrgency::Critical ? 0 : -1,
                         Tag(a)});
    notified_[static_cast<std::size_t>(c.alarm)] = true;
  } else if (acknowledged && notified_[static_cast<std::size_t>(c.alarm)]) {
    // Replaces a notification this desk raised; an alarm without one gets none for being
    // acknowledged. The flag stays set so that the replacement is closed later.
    notifications_.show({Summary(a),
                         Fill(i18n::PlantAlarmAcknowledgedFormat[language_],
                              mqtt::ShownText(a.AcknowledgedBy())),
                         NotificationUrgency::Normal, -1, Tag(a)});
  } else if (over && notified_[static_cast<std::size_t>(c.alarm)]) {
    notifications_.close(Tag(a));
    notified_[static_cast<std::size_t>(c.alarm)] = false;
  }
}

// Closes the notification but leaves the book alone. With the flag cleared, a later
// acknowledgement shows nothing for this alarm. The size test is needed because notified_ may be
// shorter than the book.
void AlarmDesk::RunEnded(const QString& station) {
  const std::optional<int> lost =
      book_.Find(station, {plant::ConditionKind::kLineLost});
  if (!lost || static_cast<std::size_t>(*lost) >= notified_.size() ||
      !notified_[static_cast<std::size_t>(*lost)]) {
    return;
  }
  notifications_.close(Tag(book_.Alarms()[static_cast<std::size_t>(*lost)]));
  notified_[static_cast<std::size_t>(*lost)] = false;
}

// Clears the flags without shrinking the vector, so a second call, such as the destructor's after
// an explicit one, returns early.
void AlarmDesk::CloseNotifications() {
  if (std::find(notified_.begin(), notified_.end(), true) == notified_.end()) {
    return;
  }
  notifications_.closeAll();
  std::fill(notified_.begin(), notified_.end(), false);
}
