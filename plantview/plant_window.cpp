/*
 * Turns a stream of broker messages into a sorted, filtered table of stations and a list of
 * alarms, and sends the operator's decisions on those alarms back out. Messages enter through
 * Take, wait in a bounded queue and are applied by TakeSlice in short turns, which feed the plant
 * model and the alarm desk and then refresh the table, the counts and the open detail. The desk
 * reports back through signals that colour the table's rows and keep the list's selection. The
 * constructor builds everything and reads the settings, but only Start connects to the broker. The
 * settings file is opened afresh for each read or write, and each time its path is checked first.
 */
#include "plantview/plant_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <optional>

#include "i18n/format.h"
#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "mqtt/mqtt_config.h"
#include "plant/alarm_book.h"
#include "plantview/alarm_list.h"
#include "plantview/plant_detail.h"
#include "station/qt_text.h"
#include "station/settings_schema.h"
#include "station/station_settings.h"
#include "timeline/civil_time.h"
#include "widgets/desktop_notifications.h"
#include "widgets/input_lamps.h"

namespace {

// Qt's reader opens its file blocking: a FIFO or a device in the settings
// file's place would hang the view. Only a plain file, or none yet, is read
// or written; anything else reads as an empty file.
QString OpenableSettingsFile(const QString& file) {
  // An empty result means there is no file to use: callers that store something return early or
  // skip the write. A path where nothing exists yet is passed through, so a first write can create
  // the file.
  if (file.isEmpty()) return {};
  return !QFileInfo::exists(file) || IsPlainSettingsFile(file) ? file
                                                               : QString();
}

using settings_schema::kWatchedInputsKey;
using settings_schema::kWatchedStationsKey;
using Kind = mqtt::AlarmDecision::Kind;

// "<station>/<n>" or "*/<n>": a key of the alarm rules, or none.
bool IsInputKey(const QString& key) {
  const qsizetype slash = key.lastIndexOf(u'/');
  if (slash <= 0) return false;
  bool ok = false;
  const int n = key.mid(slash + 1).toInt(&ok);
  return ok && n >= 1 && n <= i18n::kInputCount;
}

// The local wall clock in whole seconds. Date and time come from a single reading, so a call at
// midnight cannot pair the old day with the new hour.
std::int64_t CivilNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return timeline::SecondsOf(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// Puts one to three arguments into a translated format. With any other number of arguments the
// format comes back as it stands, so a text with four places needs a new case here.
QString Fill(i18n::Text format, std::initializer_list<QString> args) {
  std::vector<std::string> utf8;
  for (const QString& a : args) utf8.push_back(a.toStdString());
  std::string out(format);
  // FormatText takes views; the strings above keep them alive.
  switch (utf8.size()) {
    case 1:
      out = i18n::FormatText(format, {utf8[0]});
      break;
    case 2:
      out = i18n::FormatText(format, {utf8[0], utf8[1]});
      break;
    case 3:
      out = i18n::FormatText(format, {utf8[0], utf8[1], utf8[2]});
      break;
    default:
      break;
  }
  return QString::fromStdString(out);
}

// What a message waiting to be applied holds.
std::size_t MessageBytes(const plant::ReceivedMessage& m) {
  // Used both when a message is queued and when it is taken off, so both calls must see the same
  // topic and payload; otherwise pendingBytes_ drifts from what the queue holds.
  return sizeof m + static_cast<std::size_t>(m.topic.size() + m.payload.size());
}

QSet<QString> SetOf(const QStringList& list) {
  return QSet<QString>(list.begin(), list.end());
}

// A QSet has no fixed order; sorting makes the same watch list always give the same text in the
// settings file.
QStringList SortedList(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

}  // namespace

// model_ reads options_.limits, not the parameter that was moved from, so options_ has to be
// declared before model_ in the class. The model made here has the default prefix and is replaced
// below when a settings file can be used.
PlantWindow::PlantWindow(PlantOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      model_(QStringLiteral("relay-monitor"), options_.limits),
      table_(nullptr),
      order_(nullptr),
      notifications_(new DesktopNotifications(this)) {
  // Whoever needs the time gets it from options_.now, so a clock handed in by the caller governs
  // the slices, the alarm desk and the details alike.
  if (!options_.now) options_.now = CivilNow;
  setObjectName(QStringLiteral("PlantWindow"));

  // The prefix of the settings file decides which topics are ours.
  prefix_ = QStringLiteral("relay-monitor");
  if (!OpenableSettingsFile(options_.settingsFile).isEmpty()) {
    QSettings settings(options_.settingsFile, QSettings::IniFormat);
    const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
    prefix_ = loaded.config.prefix;
    // The bounds of what the broker may make it hold, where the plant sets
    // them; a value that is not a positive number keeps the default.
    const auto positive = [&](const QString& key) {
      // "abc", "0" and "-5" all give nullopt, and the limit handed in with the options then stays.
      bool ok = false;
      const qlonglong n = settings.value(key).toLongLong(&ok);
      return ok && n > 0 ? std::optional<qlonglong>(n) : std::nullopt;
    };
    // The setting counts in units of 2^20 bytes: 64 becomes 67,108,864. The cap of 1 << 20 is
    // applied before the shift and holds the result to 2^40, so a huge number in the file cannot
    // overflow it.
    if (const auto mb = positive(settings_schema::kPlantMemoryKey)) {
      options_.limits.bytes =
          static_cast<std::size_t>(std::min<qlonglong>(*mb, 1 << 20)) << 20;
    }
    if (const auto n = positive(settings_schema::kPlantStationsKey)) {
      options_.limits.stations =
          static_cast<std::size_t>(std::min<qlonglong>(*n, 1'000'000));
    }
    // Has to happen before table_ is made below: the table keeps a reference to model_ and would
    // otherwise have been set up over the model's old contents.
    model_ = plant::PlantModel(loaded.config.prefix, options_.limits);
  }
  AlarmDesk::Context desk;
  desk.prefix = prefix_;
  desk.now = options_.now;
  // subscriber_ is looked up at each call, because the desk exists before Start creates it. Until
  // then publishing returns false, and the decision counts as not sent.
  desk.publish = [this](const QString& topic, const QByteArray& payload) {
    return subscriber_ && subscriber_->Publish(topic, payload, true);
  };
  // Inputs are numbered from 1 here and stored from 0, so input 3 is inputs[2]. The caller must
  // keep to 1 up to kInputCount; only an unknown station is caught, and gives an empty name.
  desk.inputName = [this](const QString& station, int input) {
    const std::optional<int> row = model_.Find(station);
    return row ? model_.Stations()[*row].inputs[input - 1].name : QString();
  };
  alarms_ = new AlarmDesk(std::move(desk), *notifications_, this);

  table_ = new PlantTable(model_, this);
  table_->SetBlink([this] { return alarms_->Lit(); },
                   [this] { return alarms_->Blinking(); });
  order_ = new PlantOrder(this);
  order_->setSourceModel(table_);
  // The order and the filter follow the rows at most five times a second:
  // a plant's start (thousands of retained states) then costs a few passes
  // over the rows, not one per message.
  order_->setDynamicSortFilter(false);
  // This call switches sorting on; which row comes first is settled by PlantOrder::lessThan, not
  // by the contents of column 0.
  order_->sort(0);
  reorder_ = new QTimer(this);
  reorder_->setSingleShot(true);
  reorder_->setInterval(200);
  connect(reorder_, &QTimer::timeout, this, [this] {
    order_->invalidate();
    ShowCount();
  });

  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("PlantFilter"));
  filter_->setClearButtonEnabled(true);
  // The count is read from order_, so it has to be shown after the new filter is in place.
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    order_->SetFilterText(text);
    ShowCount();
  });
  acknowledge_ = new QPushButton(this);
  acknowledge_->setObjectName(QStringLiteral("PlantAcknowledge"));
  connect(acknowledge_, &QPushButton::clicked, this,
          &PlantWindow::AcknowledgeSelected);
  shelve_ = new QPushButton(this);
  shelve_->setObjectName(QStringLiteral("PlantShelve"));
  connect(shelve_, &QPushButton::clicked, this,
          [this] { DecideSelected(Kind::kShelved); });
  outOfService_ = new QPushButton(this);
  outOfService_->setObjectName(QStringLiteral("PlantOutOfService"));
  connect(outOfService_, &QPushButton::clicked, this,
          [this] { DecideSelected(Kind::kOutOfService); });
  restore_ = new QPushButton(this);
  restore_->setObjectName(QStringLiteral("PlantRestore"));
  connect(restore_, &QPushButton::clicked, this,
          [this] { DecideSelected(Kind::kInService); });
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("PlantCount"));
  languageLabel_ = new QLabel(this);
  languageBox_ = new QComboBox(this);
  languageBox_->setObjectName(QStringLiteral("PlantLanguage"));
  // Each language's name in itself, so anyone finds their own.
  languageBox_->addItems({QStringLiteral("Latviešu"), QStringLiteral("Русский"),
                          QStringLiteral("English")});
  languageLabel_->setBuddy(languageBox_);
  // The box's index is used directly as the Language value, so the names above must stand in the
  // order of that enumeration. The activated signal comes only from a user's choice, so
  // setCurrentIndex in SetLanguage does not lead back here and store anything.
  connect(languageBox_, &QComboBox::activated, this, [this](int index) {
    SetLanguage(static_cast<i18n::Language>(index));
    StoreLanguage();
  });
  notSent_ = new QLabel(this);
  notSent_->setObjectName(QStringLiteral("PlantNotSent"));
  notSent_->hide();
  noBroker_ = new QLabel(this);
  noBroker_->setObjectName(QStringLiteral("PlantNoBroker"));
  noBroker_->setWordWrap(true);
  noBroker_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  noBroker_->hide();

  alarmView_ = new QTableView(this);
  alarmView_->setObjectName(QStringLiteral("PlantAlarms"));
  alarmView_->setModel(alarms_->List());
  alarmView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  alarmView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  alarmView_->setWordWrap(false);
  alarmView_->verticalHeader()->hide();
  // A view does not own its delegate, which is why the delegate gets the view as its parent. The
  // two functions are asked at paint time, so the blinking needs no change in the list's data.
  alarmView_->setItemDelegate(
      new AlarmDelegate([this] { return alarms_->Lit(); },
                        [this] { return alarms_->Blinking(); }, alarmView_));
  alarmView_->setColumnWidth(AlarmList::kPriority, 90);
  alarmView_->setColumnWidth(AlarmList::kSince, 170);
  alarmView_->setColumnWidth(AlarmList::kStation, 130);
  alarmView_->setColumnWidth(AlarmList::kCondition, 260);
  alarmView_->setColumnWidth(AlarmList::kState, 240);
  alarmView_->horizontalHeader()->setStretchLastSection(true);
  connect(alarms_, &AlarmDesk::stationsChanged, this,
          &PlantWindow::AlarmsChanged);
  // Only a repaint is needed: both views read the blink phase while painting, so no row is
  // reported as changed and nothing is sorted again.
  connect(alarms_, &AlarmDesk::blinked, this, [this] {
    alarmView_->viewport()->update();
    view_->viewport()->update();
  });
  // A rebuild of the list keeps what the operator selected.
  connect(alarms_, &AlarmDesk::listRebuilding, this,
          [this] { keptSelection_ = SelectedAlarms(); });
  connect(alarms_, &AlarmDesk::listRebuilt, this, [this] {
    QItemSelectionModel* selection = alarmView_->selectionModel();
    if (!selection) return;
    for (const int alarm : keptSelection_) {
      const int row = alarms_->List()->RowOf(alarm);
      // An alarm that left the list has no row and simply drops out of the selection. The others
      // are added one by one, as the Select flag does not clear what was selected before.
      if (row >= 0) {
        selection->select(
            alarms_->List()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
  });

  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("PlantTable"));
  // From here on the view's indexes belong to order_. Its row numbers are not station numbers
  // until mapToSource has translated them.
  view_->setModel(order_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(InputLamp::kSize + 6);
  view_->setItemDelegate(new PlantLampDelegate(view_));
  for (int c = PlantTable::kFirstLamp; c < PlantTable::kLastChange; ++c) {
    view_->setColumnWidth(c, InputLamp::kSize + 46);
  }
  view_->setColumnWidth(PlantTable::kStation, 110);
  view_->setColumnWidth(PlantTable::kStatus, 70);
  view_->setColumnWidth(PlantTable::kLine, 140);
  view_->setColumnWidth(PlantTable::kLastChange, 150);
  view_->horizontalHeader()->setStretchLastSection(true);

  broker_ = new QLabel(this);
  broker_->setObjectName(QStringLiteral("PlantBroker"));
  dropped_ = new QLabel(this);
  dropped_->setObjectName(QStringLiteral("PlantDropped"));
  dropped_->hide();
  // Texts from the broker are never taken for markup.
  for (QLabel* label : {broker_, dropped_, count_, notSent_, noBroker_}) {
    label->setTextFormat(Qt::PlainText);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(acknowledge_);
  top->addWidget(shelve_);
  top->addWidget(outOfService_);
  top->addWidget(restore_);
  top->addStretch(1);
  top->addWidget(languageLabel_);
  top->addWidget(languageBox_);
  auto* stations = new QHBoxLayout;
  stations->addWidget(filter_, 1);
  stations->addWidget(count_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(notSent_);
  layout->addWidget(alarmView_, 2);
  layout->addLayout(stations);
  layout->addWidget(view_, 3);
  layout->addWidget(noBroker_, 1);
  layout->addWidget(dropped_);
  layout->addWidget(broker_);

  connect(table_, &PlantTable::WatchChanged, this,
          &PlantWindow::StoreWatchLists);
  // Choosing a row (a double click, Enter, or a single click where the
  // desktop activates so) opens its detail; choosing it again keeps it.
  const auto choose = [this](const QModelIndex& index) {
    OpenDetail(order_->mapToSource(index).row());
  };
  // A double click can raise both signals. The second call then finds the detail of that station
  // already open and only brings it to the front.
  connect(view_, &QAbstractItemView::activated, this, choose);
  connect(view_, &QAbstractItemView::doubleClicked, this, choose);
  LoadWatchLists();
  LoadAlarmSettings();
  // Writes to nearly every widget and to the desk and the table, so it must stay after all of them
  // have been created.
  SetLanguage(i18n::lgLatvian);
  language_ = i18n::lgLatvian;
  resize(1600, 800);
}

// The desk and the notifier are child objects, deleted only later by the base class, so both can
// still be used here. This also covers a window destroyed without having been closed.
PlantWindow::~PlantWindow() { alarms_->CloseNotifications(); }

void PlantWindow::closeEvent(QCloseEvent* event) {
  // The view's end: its alarms' notifications go with it.
  alarms_->CloseNotifications();
  QWidget::closeEvent(event);
}

void PlantWindow::SetLanguage(i18n::Language language) {
  language_ = language;
  table_->SetLanguage(language);
  alarms_->SetLanguage(language);
  setWindowTitle(FromUtf8(i18n::PlantWindowTitle[language]));
  filter_->setPlaceholderText(FromUtf8(i18n::PlantFilterPlaceholder[language]));
  acknowledge_->setText(FromUtf8(i18n::PlantAcknowledge[language]));
  shelve_->setText(FromUtf8(i18n::PlantShelve[language]));
  outOfService_->setText(FromUtf8(i18n::PlantOutOfService[language]));
  restore_->setText(FromUtf8(i18n::PlantRestore[language]));
  languageLabel_->setText(FromUtf8(i18n::PlantLanguageLabel[language]));
  languageBox_->setCurrentIndex(static_cast<int>(language));
  if (notSent_->isVisible()) {
    notSent_->setText(FromUtf8(i18n::PlantDecisionNotSent[language]));
  }
  // Asks isHidden, not isVisible: Start may show this label before the window itself is on screen,
  // and until then the label does not count as visible.
  if (!noBroker_->isHidden()) {
    noBroker_->setText(
        Fill(i18n::PlantNoBrokerFormat[language], {options_.settingsFile}));
  }
  ShowCount();
  // ShowDropped returns early when the number has not moved. Setting the remembered number to 0
  // makes it write the same count again in the new language.
  if (droppedShown_ > 0) {
    droppedShown_ = 0;
    ShowDropped();
  }
  if (subscriber_) BrokerStateChanged(subscriber_->State(), {});
  if (detail_) detail_->SetLanguage(language);
}

// Returns true only once the subscriber has started. Each failure leaves its reason in the window:
// no broker host in the settings, a problem in the configuration, an unreadable password file, or
// a subscriber that would not start.
bool PlantWindow::Start() {
  QSettings settings(OpenableSettingsFile(options_.settingsFile),
                     QSettings::IniFormat);
  // No broker set at all: say how to set one, rather than an empty table.
  if (!settings.contains(QLatin1String(mqtt::key::kGroup) + u'/' +
                         QLatin1String(mqtt::key::kHost))) {
    alarmView_->hide();
    view_->hide();
    filter_->hide();
    noBroker_->setText(
        Fill(i18n::PlantNoBrokerFormat[language_], {options_.settingsFile}));
    noBroker_->show();
    return false;
  }
  // The settings are read a second time here. The subscriber gets the prefix found now, while
  // model_, prefix_ and the desk keep the one from the constructor, so the prefix must not change
  // between the two.
  const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
  const mqtt::Config& c = loaded.config;
  brokerName_ = c.brokerName();
  // The station id is a publisher's: a view that reads needs none.
  std::vector<mqtt::Problem> problems = loaded.problems;
  // Just one finding is passed over, a bad topic part under the station key. The same kind of
  // problem under another key, such as the prefix, still stops the start.
  for (const mqtt::Problem& p : mqtt::Validate(c)) {
    if (p.kind == mqtt::Problem::kBadTopicPart &&
        p.key == QLatin1String(mqtt::key::kStation)) {
      continue;
    }
    problems.push_back(p);
  }
  plant::BrokerLogin login;
  login.host = c.host;
  login.port = c.effectivePort();
  login.caFile = c.caFile;
  login.tlsUseSystemStore = c.tlsUseSystemStore;
  login.certFile = c.certFile;
  login.keyFile = c.keyFile;
  login.user = c.user;
  // The password file is opened only if the rest of the configuration is in order. Without a file
  // name the password stays unset, and a failed read becomes a problem like the others.
  if (problems.empty() && !c.passwordFile.isEmpty()) {
    mqtt::Problem problem{};
    login.password = mqtt::ReadPasswordFile(c.passwordFile, problem);
    if (!login.password) problems.push_back(problem);
  }
  if (!problems.empty()) {
    broker_->setText(
        Fill(i18n::PlantBrokerRefusedFormat[language_],
             {brokerName_, QString::fromStdString(mqtt::ProblemText(
                               language_, problems.front()))}));
    return false;
  }
  subscriber_ =
      std::make_unique<plant::PlantSubscriber>(std::move(login), c.prefix);
  // Both signals are connected before Start, so that no message or state change can come before
  // there is someone to take it.
  connect(subscriber_.get(), &plant::PlantSubscriber::Received, this,
          &PlantWindow::Take);
  connect(subscriber_.get(), &plant::PlantSubscriber::StateChanged, this,
          &PlantWindow::BrokerStateChanged);
  if (!subscriber_->Start()) {
    broker_->setText(
        Fill(i18n::PlantBrokerRefusedFormat[language_],
             {brokerName_, mqtt::ShownText(subscriber_->Problem())}));
    return false;
  }
  // StateChanged tells of changes only; this writes the state as it is now, so the label is not
  // blank until the next change.
  BrokerStateChanged(subscriber_->State(), {});
  return true;
}

// The reason appears only for a lost or refused connection. Start and SetLanguage call this with
// an empty reason, just to write the current state.
void PlantWindow::BrokerStateChanged(plant::BrokerState state,
                                     const QString& said) {
  // The reason may hold what the broker sent.
  const QString detail = mqtt::ShownText(said);
  switch (state) {
    case plant::BrokerState::kConnecting:
      broker_->setText(
          Fill(i18n::PlantBrokerConnectingFormat[language_], {brokerName_}));
      break;
    case plant::BrokerState::kConnected:
      broker_->setText(
          Fill(i18n::PlantBrokerConnectedFormat[language_], {brokerName_}));
      break;
    case plant::BrokerState::kDisconnected:
      broker_->setText(
          Fill(i18n::PlantBrokerAwayFormat[language_], {brokerName_, detail}));
      break;
    case plant::BrokerState::kRefused:
      broker_->setText(Fill(i18n::PlantBrokerRefusedFormat[language_],
                            {brokerName_, detail}));
      break;
  }
}

// Adds the batch behind what is already waiting and applies the first part at once. One queue with
// the cursor next_ keeps messages in the order they came, so a station's later state is never
// overtaken by an earlier one.
void PlantWindow::Take(const std::vector<plant::ReceivedMessage>& batch) {
  if (next_ == pending_.size()) {
    pending_.clear();
    next_ = 0;
  }
  // Bounded as the subscriber's own queue, by count and by bytes: a flood
  // that outruns the window is counted, not kept.
  constexpr std::size_t kMostPending = 200'000;
  constexpr std::size_t kMostPendingBytes = 64 * 1024 * 1024;
  for (const plant::ReceivedMessage& m : batch) {
    const std::size_t bytes = MessageBytes(m);
    // Each message is judged alone: one that brings the sum to exactly 64 MiB is kept, one byte
    // more is refused, and a smaller message later in the batch may still fit. Only the first
    // refused topic is remembered, for ShowDropped.
    if (Pending() >= kMostPending ||
        pendingBytes_ + bytes > kMostPendingBytes) {
      if (overflowed_++ == 0) firstOverflowed_ = m.topic;
      continue;
    }
    pending_.push_back(m);
    pendingBytes_ += bytes;
  }
  TakeSlice();
}

// Applies waiting messages until the queue is empty or the time is used up, then brings the table,
// the detail and the counts up to date once for the whole slice. Messages of one slice share one
// reading of the clock.
void PlantWindow::TakeSlice() {
  // A quarter of a frame of work per turn; the rest waits for the next.
  constexpr auto kBudget = std::chrono::milliseconds(4);
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t now = options_.now();
  std::vector<int> changed;
  while (next_ < pending_.size()) {
    // m refers into pending_, so nothing called from this loop may append to that vector: growth
    // could move its elements and leave m dangling.
    plant::ReceivedMessage& m = pending_[next_++];
    // Must come before the payload is emptied below. Done after, a message with 500 bytes of
    // payload would give back 500 too few, and the sum would creep up to its limit.
    pendingBytes_ -= MessageBytes(m);
    if (m.tooLarge) {
      model_.CountDropped(plant::Fault::kTooLarge, m.topic);
    } else if (plant::IsAlarmTopic(prefix_, m.topic)) {
      // The operators' decisions are the alarms', never a station's row.
      const std::optional<plant::AlarmTopic> topic =
          plant::ParseAlarmTopic(prefix_, m.topic);
      if (!topic) {
        model_.CountDropped(plant::Fault::kTopic, m.topic);
      } else if (!alarms_->TakeDecision(*topic, m.payload)) {
        model_.CountDropped(plant::Fault::kPayload, m.topic);
      }
      m.payload = QByteArray();
    } else {
      const plant::PlantModel::Result r = model_.Take(m.topic, m.payload, now);
      // What was applied leaves at once: its bytes are not held till the
      // batch is through.
      m.payload = QByteArray();
      // The row's old alarm is cleared before Observe runs for the new station, so that an alarm
      // the new one raises is not wiped. detail_ is set to null at once, because deleteLater
      // leaves the object alive for a while and nothing below may use it.
      if (r.replaced) {
        // Another station took the row: nothing of the one before stays.
        table_->SetAlarm(r.station, false, {});
        if (detail_ && detail_->Station() == r.station) {
          detail_->deleteLater();
          detail_ = nullptr;
        }
      }
      if (r.outcome == plant::PlantModel::Outcome::kChanged) {
        changed.push_back(r.station);
        const plant::Station& s = model_.Stations()[r.station];
        alarms_->Observe(s, m.retained);
        // An idle line ends the run for the desk. This follows Observe, so the desk has seen the
        // new state first.
        if (s.line == plant::Line::kIdle) alarms_->RunEnded(s.id);
        if (r.inputsChanged) Alarm(r.station, r);
      } else if (r.outcome == plant::PlantModel::Outcome::kUnchanged &&
                 r.station >= 0) {
        alarms_->Heard(model_.Stations()[r.station].id);
      }
    }
    // The clock is read only when next_ is a multiple of 64. A slice can therefore run past its
    // budget by up to 63 messages, but it also gets through 64 or the whole queue each time,
    // however slow the machine is.
    if ((next_ & 63) == 0 && std::chrono::steady_clock::now() - start > kBudget)
      break;
  }
  if (next_ == pending_.size()) {
    pending_.clear();
    next_ = 0;
    pendingBytes_ = 0;
  } else if (!slicePosted_) {
    slicePosted_ = true;
    // A timer, not a posted call: input, painting and other timers get
    // their turn between two slices.
    QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
      slicePosted_ = false;
      TakeSlice();
    });
  }
  // A station can change several times in one slice: 5, 2, 5 becomes 2, 5, and its row is redrawn
  // once. The binary search below also relies on this order.
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  table_->Refresh(changed);
  // The timer is started only when idle. Restarting it with each slice would let steady traffic
  // put off the sorting for as long as it lasts.
  if (!changed.empty() && !reorder_->isActive()) reorder_->start();
  if (detail_ &&
      std::binary_search(changed.begin(), changed.end(), detail_->Station())) {
    detail_->Update();
  }
  ShowDropped();
  ShowCount();
}

// Keeps at most one detail open: another station's is deleted first, the same station's is reused.
// station is a row of the model; an invalid index arrives here as -1 and is ignored.
void PlantWindow::OpenDetail(int station) {
  if (station < 0 ||
      static_cast<std::size_t>(station) >= model_.Stations().size()) {
    return;
  }
  if (detail_ && detail_->Station() != station) {
    delete detail_;
    detail_ = nullptr;
  }
  if (!detail_) {
    detail_ = new PlantDetail(model_, station, *table_, options_.now, language_,
                              this);
    detail_->SetAlarms(alarms_);
    connect(detail_, &PlantDetail::abnormalChosen, this,
            &PlantWindow::SetAbnormal);
  }
  detail_->show();
  detail_->raise();
  detail_->activateWindow();
}

void PlantWindow::ShowDropped() {
  const std::uint64_t subscriberOverflowed =
      subscriber_ ? subscriber_->Overflowed() : 0;
  // Adds up the drops at three places: the model, this window's queue and the subscriber's queue.
  // With 3, 2 and 0 the label says 5. This runs after every slice, so an unchanged sum returns
  // before any text is made.
  const std::uint64_t n = model_.Dropped() + overflowed_ + subscriberOverflowed;
  if (n == droppedShown_) return;
  droppedShown_ = n;
  // The first bad message is named once, with why; later ones only count.
  // Messages dropped for a backlog never reached the model.
  std::optional<std::pair<plant::Fault, QString>> first = model_.FirstDropped();
  if (!first && overflowed_ > 0) {
    first.emplace(plant::Fault::kBacklog,
                  mqtt::ShownText(QByteArrayView(firstOverflowed_), 200));
  }
  if (!first && subscriberOverflowed > 0) {
    first.emplace(
        plant::Fault::kBacklog,
        mqtt::ShownText(QByteArrayView(subscriber_->FirstOverflowed()), 200));
  }
  if (!first) return;
  dropped_->setText(Fill(
      i18n::PlantDroppedFormat[language_],
      {QString::number(n), mqtt::ShownText(first->second),
       FromUtf8(
           i18n::PlantFaultTexts[static_cast<int>(first->first)][language_])}));
  dropped_->show();
}

// Shows the rows that pass the filter and the rows there are, say 12 and 300. It has to be called
// after whatever alters either number or the language.
void PlantWindow::ShowCount() {
  count_->setText(Fill(i18n::PlantCountFormat[language_],
                       {QString::number(order_->rowCount()),
                        QString::number(table_->rowCount())}));
}

void PlantWindow::Alarm(int station, const plant::PlantModel::Result& r) {
  // Offline and a lost line are alarms of every station (the alarm desk's);
  // a watched input's change is told as it happens.
  const plant::Station& s = model_.Stations()[station];
  const QString id = mqtt::ShownText(s.id);
  const bool stationWatched = table_->Watched(station);
  std::vector<DesktopNotification> raised;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    // Bit i stands for inputs[i], which is input i + 1 everywhere else: a mask of 5 (binary 101)
    // means inputs 1 and 3. Watching a station covers all its inputs, so the single input is asked
    // about only when the station is not watched.
    if (!(r.inputsChanged & (1u << i))) continue;
    if (!stationWatched && !table_->WatchedInput(station, i + 1)) continue;
    const plant::Input& in = s.inputs[i];
    const QString word =
        FromUtf8(in.state == 1 ? i18n::StateWord[language_].on
                               : i18n::StateWord[language_].off);
    raised.push_back({Fill(i18n::PlantAlarmChangeFormat[language_],
                           {id, mqtt::ShownText(in.name), word}),
                      {},
                      NotificationUrgency::Normal,
                      -1,
                      PlantTable::InputKey(s.id, i + 1)});
  }
  if (raised.empty()) return;
  // The time is taken from the table's own cell, so the notification words it as the row does. It
  // is the same for every input of the message and is read once.
  const QString when = table_->index(station, PlantTable::kLastChange)
                           .data(Qt::DisplayRole)
                           .toString();
  for (DesktopNotification& n : raised) {
    // The summary holds what the station published, as shown text, which
    // the notification service shows as plain text; the body only our own
    // words (escaped for the service's markup all the same).
    n.body = when;
    notifications_->show(n);
    emit alarmRaised(n.summary);
  }
}

// Returns the alarms' own numbers from kAlarmRole, not row numbers, so the result stays usable
// when the list is rebuilt.
std::vector<int> PlantWindow::SelectedAlarms() const {
  std::vector<int> alarms;
  if (QItemSelectionModel* selection = alarmView_->selectionModel()) {
    for (const QModelIndex& row : selection->selectedRows()) {
      alarms.push_back(row.data(AlarmList::kAlarmRole).toInt());
    }
  }
  return alarms;
}

void PlantWindow::AcknowledgeSelected() { DecideSelected(Kind::kAcknowledged); }

// Returns true only if every decision was sent. It is false when nothing chosen allows this kind,
// when the question is cancelled or the name is blank, and when the desk could not send.
bool PlantWindow::DecideSelected(Kind kind) {
  // The alarms chosen in the list, or else every alarm of the stations
  // chosen in the table.
  std::vector<int> chosen = SelectedAlarms();
  if (chosen.empty() && view_->selectionModel()) {
    for (const QModelIndex& row : view_->selectionModel()->selectedRows()) {
      const int station = order_->mapToSource(row).row();
      if (station < 0) continue;
      const std::vector<int> of =
          alarms_->AlarmsOf(model_.Stations()[station].id);
      chosen.insert(chosen.end(), of.begin(), of.end());
    }
  }
  // Back in service also ends a shelving: one question for both.
  std::vector<int> applicable = alarms_->Applicable(chosen, kind);
  std::vector<int> unshelve;
  if (kind == Kind::kInService) {
    unshelve = alarms_->Applicable(chosen, Kind::kUnshelved);
  }
  if (applicable.empty() && unshelve.empty()) return false;
  // A function in the options replaces the dialog, and either one is offered the last name used.
  // The answer is the same type both ways, so the checks below apply to both.
  const auto ask = options_.askDecision
                       ? options_.askDecision
                       : [this](Kind k, const QString& who, i18n::Language l) {
                           return AskDecision(this, k, who, l);
                         };
  const std::optional<DecisionAnswer> answer =
      ask(kind, operatorName_, language_);
  // A decision needs a name: one of spaces only counts as a cancelled question, and nothing is
  // sent or stored.
  if (!answer || answer->who.trimmed().isEmpty()) return false;
  operatorName_ = answer->who.trimmed();
  if (!OpenableSettingsFile(options_.settingsFile).isEmpty()) {
    QSettings settings(options_.settingsFile, QSettings::IniFormat);
    settings.setValue(settings_schema::kPlantOperatorKey, operatorName_);
  }
  bool sent = alarms_->Decide(applicable, kind, operatorName_, answer->note,
                              answer->minutes);
  if (!unshelve.empty()) {
    // Decide stands to the left of && on purpose: with sent first, a failure of the first call
    // would short-circuit and the unshelving would never be tried.
    sent = alarms_->Decide(unshelve, Kind::kUnshelved, operatorName_,
                           answer->note) &&
           sent;
  }
  notSent_->setText(FromUtf8(i18n::PlantDecisionNotSent[language_]));
  // The notice follows the latest attempt, so a later decision that goes through takes it away
  // again.
  notSent_->setVisible(!sent);
  return sent;
}

// The desk knows stations by id and the table by row, so each id is looked up anew. An id that has
// no row in the model is skipped.
void PlantWindow::AlarmsChanged(const QStringList& stations) {
  for (const QString& id : stations) {
    const std::optional<int> row = model_.Find(id);
    if (!row) continue;
    table_->SetAlarm(*row, alarms_->StationUnacknowledged(id),
                     alarms_->StationLook(id));
  }
  if (detail_) detail_->Update();
}

void PlantWindow::LoadAlarmSettings() {
  if (OpenableSettingsFile(options_.settingsFile).isEmpty()) return;
  const QSettings settings(options_.settingsFile, QSettings::IniFormat);
  plant::AlarmRules rules;
  // Text that is not a number reads as 0, and a negative value is raised to 0.
  rules.silentSeconds = std::max(
      0, settings.value(settings_schema::kPlantSilentAfterKey, 0).toInt());
  const auto keys = [&](const QString& key) {
    QStringList out;
    for (const QString& k : settings.value(key).toStringList()) {
      if (IsInputKey(k.trimmed())) out << k.trimmed();
    }
    return out;
  };
  for (const QString& k : keys(settings_schema::kPlantAbnormalOnKey)) {
    rules.abnormal.insert(k, 1);
  }
  // insert replaces an earlier value, so a key found in both lists ends as 0, abnormal when off.
  // In the same way a key in both priority lists below ends as low.
  for (const QString& k : keys(settings_schema::kPlantAbnormalOffKey)) {
    rules.abnormal.insert(k, 0);
  }
  for (const QString& k : keys(settings_schema::kPlantHighInputsKey)) {
    rules.inputPriority.insert(k, plant::AlarmPriority::kHigh);
  }
  for (const QString& k : keys(settings_schema::kPlantLowInputsKey)) {
    rules.inputPriority.insert(k, plant::AlarmPriority::kLow);
  }
  alarms_->SetRules(std::move(rules));
  // A value that cannot be read as a flag counts as true, as does a missing one, so blinking stops
  // only where the file plainly turns it off.
  alarms_->SetBlinking(
      settings_schema::FlagOfText(
          settings
              .value(settings_schema::kPlantBlinkKey, QStringLiteral("true"))
              .toString())
          .value_or(true));
  operatorName_ = settings.value(settings_schema::kPlantOperatorKey).toString();
}

void PlantWindow::SetAbnormal(const QString& station, int input, int state) {
  plant::AlarmRules rules = alarms_->Book().Rules();
  const QString key = station + u'/' + QString::number(input);
  if (state < 0) {
    rules.abnormal.remove(key);
  } else {
    rules.abnormal.insert(key, state);
  }
  alarms_->SetRules(rules);
  // Judged at once by the new rule.
  if (const std::optional<int> row = model_.Find(station)) {
    alarms_->Observe(model_.Stations()[*row], false);
  }
  if (OpenableSettingsFile(options_.settingsFile).isEmpty()) return;
  // The station's own choice, beside every "*/<n>" rule the file holds.
  QSettings settings(options_.settingsFile, QSettings::IniFormat);
  // Both lists are gone through, so a key never stays in the one it left. If A/3 moves from on to
  // off (state 0), the first pass removes it and the second adds it; a negative state matches
  // neither value and only removes.
  for (const auto& [listKey, value] :
       {std::pair{settings_schema::kPlantAbnormalOnKey, 1},
        std::pair{settings_schema::kPlantAbnormalOffKey, 0}}) {
    QStringList list = settings.value(listKey).toStringList();
    // Entries may carry spaces around them in the file; without trimming, removeAll would miss "
    // A/3" and the old choice would survive beside the new one.
    for (QString& k : list) k = k.trimmed();
    list.removeAll(key);
    if (state == value) list << key;
    if (list.isEmpty()) {
      settings.remove(listKey);
    } else {
      settings.setValue(listKey, list);
    }
  }
}

void PlantWindow::StoreLanguage() {
  if (OpenableSettingsFile(options_.settingsFile).isEmpty()) return;
  QSettings settings(options_.settingsFile, QSettings::IniFormat);
  settings.setValue(settings_schema::kPlantLanguageKey,
                    settings_schema::LanguageCode(language_));
}

// Has to run before the first StoreWatchLists, which writes the table's sets in full: with nothing
// loaded, one change would replace the stored lists. A missing key gives an empty set.
void PlantWindow::LoadWatchLists() {
  if (OpenableSettingsFile(options_.settingsFile).isEmpty()) return;
  QSettings settings(options_.settingsFile, QSettings::IniFormat);
  table_->SetWatchLists(
      SetOf(settings.value(kWatchedStationsKey).toStringList()),
      SetOf(settings.value(kWatchedInputsKey).toStringList()));
}

void PlantWindow::StoreWatchLists() {
  if (OpenableSettingsFile(options_.settingsFile).isEmpty()) return;
  // Only the plant view's own keys: the rest of the file is the window's.
  QSettings settings(options_.settingsFile, QSettings::IniFormat);
  settings_schema::StoreList(settings, kWatchedStationsKey,
                             SortedList(table_->WatchedStations()));
  settings_schema::StoreList(settings, kWatchedInputsKey,
                             SortedList(table_->WatchedInputs()));
  settings.sync();
}
