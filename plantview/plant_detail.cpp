/*
 * Shows one station in a window of its own and keeps it in step with the plant's model. Update
 * feeds the timeline and the event log with just the entries added since its last call, while the
 * alarm history is composed afresh from the alarm book. Ticking an input writes straight into the
 * PlantTable; choosing an abnormal state only emits abnormalChosen and leaves the rule to the
 * receiver. The alarm parts do nothing until SetAlarms has supplied a desk.
 */
#include "plantview/plant_detail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "i18n/format.h"
#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "plantview/alarm_desk.h"
#include "plantview/alarm_list.h"
#include "plantview/plant_table.h"
#include "station/qt_text.h"

namespace {
// Enough for the station's recent events; older lines scroll away.
constexpr int kEventLines = 2000;
}  // namespace

// `station` is an index into the model's stations, not an id. The model and the table are held by
// reference and must outlive this window.
PlantDetail::PlantDetail(const plant::PlantModel& model, int station,
                         PlantTable& table, std::function<std::int64_t()> now,
                         i18n::Language language, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      station_(station),
      table_(table),
      now_(std::move(now)),
      language_(language) {
  setObjectName(QStringLiteral("PlantDetail"));
  view_ = new TimelineView(
      run_,
      [this](int input) {
        // Inputs are numbered from 1 towards the timeline, the table and the signals, but stored
        // from 0.
        return mqtt::ShownText(ShownStation().inputs[input - 1].name);
      },
      [this] { return now_(); }, this);
  view_->setObjectName(QStringLiteral("PlantTimeline"));
  view_->SetTexts(&i18n::PlantNoLineGap, &i18n::PlantNoStatesYet);
  view_->SetFollowable(true);
  view_->SetFollowing(true);
  view_->setMinimumHeight(320);

  eventsLabel_ = new QLabel(this);
  events_ = new QPlainTextEdit(this);
  events_->setObjectName(QStringLiteral("PlantEvents"));
  events_->setReadOnly(true);
  events_->setLineWrapMode(QPlainTextEdit::NoWrap);
  events_->setMaximumBlockCount(kEventLines);

  watchLabel_ = new QLabel(this);
  auto* watch = new QGridLayout;
  watch->addWidget(watchLabel_, 0, 0, 1, 8);
  for (int i = 0; i < i18n::kInputCount; ++i) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("PlantWatch%1").arg(i + 1));
    // Set before the connect below, so that showing the stored choice does not write it back to
    // the table.
    box->setChecked(table_.WatchedInput(station_, i + 1));
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      table_.SetWatchedInput(ShownStation().id, i + 1, on);
    });
    watch_[i] = box;
    // Eight boxes to a row under the label in row 0: i = 9 lands in row 2, column 1. The next
    // label takes row 3, so the combo boxes start at row 4.
    watch->addWidget(box, 1 + i / 8, i % 8);
  }

  abnormalLabel_ = new QLabel(this);
  watch->addWidget(abnormalLabel_, 3, 0, 1, 8);
  for (int i = 0; i < i18n::kInputCount; ++i) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("PlantAbnormal%1").arg(i + 1));
    // QComboBox emits activated only for a user's choice, so ShowAbnormal can set the index
    // without a signal coming back as an operator's decision.
    connect(box, &QComboBox::activated, this, [this, i, box](int index) {
      emit abnormalChosen(ShownStation().id, i + 1,
                          box->itemData(index).toInt());
    });
    abnormal_[i] = box;
    watch->addWidget(box, 4 + i / 8, i % 8);
  }

  alarmHistoryLabel_ = new QLabel(this);
  alarmHistory_ = new QPlainTextEdit(this);
  alarmHistory_->setObjectName(QStringLiteral("PlantAlarmHistory"));
  alarmHistory_->setReadOnly(true);
  alarmHistory_->setLineWrapMode(QPlainTextEdit::NoWrap);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 3);
  layout->addLayout(watch);
  layout->addWidget(alarmHistoryLabel_);
  layout->addWidget(alarmHistory_, 1);
  layout->addWidget(eventsLabel_);
  layout->addWidget(events_, 2);
  resize(900, 700);
  // The widgets must all exist by now: SetLanguage fills the labels and combo boxes, and Update
  // names the tick boxes and writes the events.
  SetLanguage(language);
  Update();
}

void PlantDetail::SetLanguage(i18n::Language language) {
  language_ = language;
  view_->SetLanguage(language);
  setWindowTitle(QString::fromStdString(
      i18n::FormatText(i18n::PlantDetailTitleFormat[language],
                       {mqtt::ShownText(ShownStation().id).toStdString()})));
  eventsLabel_->setText(FromUtf8(i18n::PlantEventsLabel[language]));
  watchLabel_->setText(FromUtf8(i18n::PlantWatchInputsLabel[language]));
  alarmHistoryLabel_->setText(FromUtf8(i18n::PlantAlarmHistoryLabel[language]));
  abnormalLabel_->setText(FromUtf8(i18n::PlantAbnormalLabel[language]));
  for (QComboBox* box : abnormal_) {
    const QSignalBlocker quiet(box);
    // The items come in the same order in each language, so the index carries the choice over the
    // refill. On the first call the box is empty and gives -1, which std::max turns into 0, the
    // "never" item.
    const int chosen = box->currentIndex();
    box->clear();
    box->addItem(FromUtf8(i18n::PlantAbnormalNever[language]), -1);
    box->addItem(FromUtf8(i18n::StateWord[language].on), 1);
    box->addItem(FromUtf8(i18n::StateWord[language].off), 0);
    box->setCurrentIndex(std::max(0, chosen));
  }
  ShowAlarmHistory();
}

void PlantDetail::ShowAbnormal() {
  if (!alarms_) return;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    const QSignalBlocker quiet(abnormal_[i]);
    const int state =
        alarms_->Book().Rules().AbnormalState(ShownStation().id, i + 1);
    // Looked up by item data because the index differs from the state: state 0 sits at index 2,
    // and -1 at index 0.
    abnormal_[i]->setCurrentIndex(abnormal_[i]->findData(state));
  }
}

// The desk is kept as a plain pointer and not owned, so it must stay alive while this window can
// still use it.
void PlantDetail::SetAlarms(const AlarmDesk* alarms) {
  alarms_ = alarms;
  ShowAbnormal();
  ShowAlarmHistory();
}

void PlantDetail::ShowAlarmHistory() {
  if (!alarms_) return;
  struct Line {
    std::int64_t at;
    QString text;
  };
  std::vector<Line> lines;
  const plant::AlarmBook& book = alarms_->Book();
  for (const int i : alarms_->AlarmsOf(ShownStation().id)) {
    // A copy, because the loop below puts each past status into it so that StateText describes
    // that moment; the book's own alarm stays as it is.
    plant::Alarm a = book.Alarms()[static_cast<std::size_t>(i)];
    const QString condition = AlarmList::ConditionText(
        a,
        a.condition.kind == plant::ConditionKind::kInput
            ? mqtt::ShownText(ShownStation().inputs[a.condition.input - 1].name)
            : QString(),
        language_);
    for (const plant::AlarmHistoryEntry& e : a.history) {
      a.status = e.status;
      QString text = AlarmList::TimeText(e.at) + QStringLiteral("  ") +
                     condition + QStringLiteral(": ") +
                     AlarmList::StateText(a, language_);
      if (!e.who.isEmpty()) {
        text += QStringLiteral(" — ") + mqtt::ShownText(e.who);
        if (!e.note.isEmpty()) {
          text += QStringLiteral(": ") + mqtt::ShownText(e.note);
        }
      }
      lines.push_back({e.at, text});
    }
  }
  // The lines were gathered alarm by alarm and are now merged by time. The stable sort keeps
  // entries of the same moment in the order they were gathered.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& l, const Line& r) { return l.at < r.at; });
  QStringList texts;
  for (const Line& l : lines) texts << l.text;
  const QString all = texts.join(u'\n');
  // setPlainText resets the scroll position and the selection, so unchanged text is left alone;
  // this runs on each Update.
  if (alarmHistory_->toPlainText() != all) alarmHistory_->setPlainText(all);
}

void PlantDetail::Update() {
  const plant::Station& s = ShownStation();
  // The states as a run of the timeline: it runs while the station is
  // online with its line up, and shows no states until all sixteen are
  // known (a station publishes them all when it connects).
  const std::uint64_t firstKept = s.historyKept - s.history.size();
  // historyKept counts entries ever kept, and the vector holds the latest of them. With 120 kept
  // and 100 held, firstKept is 20 and entry 20 is at index 0. If only 10 had been taken, entries
  // 10 to 19 are gone and the loop starts at 20.
  for (std::uint64_t n = std::max(historyTaken_, firstKept); n < s.historyKept;
       ++n) {
    const plant::HistoryEntry& e = s.history[n - firstKept];
    if (e.live) {
      // The run opens with the first live entry even if some inputs are still unknown; only the
      // report waits for all lanes.
      if (!run_.RunOpen()) run_.StartRun(e.at);
      if (e.known == timeline::kAllLanes) run_.AddReport(e.at, e.on);
    } else if (run_.RunOpen()) {
      run_.StopRun(e.at);
    }
  }
  historyTaken_ = s.historyKept;

  const std::uint64_t firstEvent = s.eventsKept - s.events.size();
  // Same counting as for the history above.
  for (std::uint64_t n = std::max(eventsTaken_, firstEvent); n < s.eventsKept;
       ++n) {
    // Plain text: whatever a station publishes stays the text it is.
    events_->appendPlainText(mqtt::ShownText(s.events[n - firstEvent].text,
                                             model_.limits().eventChars));
  }
  eventsTaken_ = s.eventsKept;

  for (int i = 0; i < i18n::kInputCount; ++i) {
    // A button takes "&" for its shortcut mark: "&&" shows one.
    const QString name =
        mqtt::ShownText(s.inputs[i].name).replace(u'&', QStringLiteral("&&"));
    // An input without a name shows its number instead, counted from 1.
    watch_[i]->setText(name.isEmpty() ? QString::number(i + 1) : name);
  }
  view_->ModelChanged();
  ShowAlarmHistory();
}
