#include "plantview/plant_window.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "i18n/format.h"
#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "mqtt/mqtt_config.h"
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
  if (file.isEmpty()) return {};
  return !QFileInfo::exists(file) || IsPlainSettingsFile(file) ? file
                                                               : QString();
}

using settings_schema::kWatchedInputsKey;
using settings_schema::kWatchedStationsKey;

std::int64_t CivilNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return timeline::SecondsOf(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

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
  return sizeof m + static_cast<std::size_t>(m.topic.size() + m.payload.size());
}

QSet<QString> SetOf(const QStringList& list) {
  return QSet<QString>(list.begin(), list.end());
}

QStringList SortedList(const QSet<QString>& set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

}  // namespace

PlantWindow::PlantWindow(PlantOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      model_(QStringLiteral("relay-monitor"), options_.limits),
      table_(nullptr),
      order_(nullptr),
      notifications_(new DesktopNotifications(this)) {
  if (!options_.now) options_.now = CivilNow;
  setObjectName(QStringLiteral("PlantWindow"));

  // The prefix of the settings file decides which topics are ours.
  if (!OpenableSettingsFile(options_.settingsFile).isEmpty()) {
    QSettings settings(options_.settingsFile, QSettings::IniFormat);
    const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
    model_ = plant::PlantModel(loaded.config.prefix, options_.limits);
  }

  table_ = new PlantTable(model_, this);
  order_ = new PlantOrder(this);
  order_->setSourceModel(table_);
  // The order and the filter follow the rows at most five times a second:
  // a plant's start (thousands of retained states) then costs a few passes
  // over the rows, not one per message.
  order_->setDynamicSortFilter(false);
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
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    order_->SetFilterText(text);
    ShowCount();
  });
  acknowledge_ = new QPushButton(this);
  acknowledge_->setObjectName(QStringLiteral("PlantAcknowledge"));
  connect(acknowledge_, &QPushButton::clicked, this,
          &PlantWindow::AcknowledgeSelected);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("PlantCount"));

  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("PlantTable"));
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
  for (QLabel* label : {broker_, dropped_, count_}) {
    label->setTextFormat(Qt::PlainText);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(filter_, 1);
  top->addWidget(acknowledge_);
  top->addWidget(count_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(view_, 1);
  layout->addWidget(dropped_);
  layout->addWidget(broker_);

  connect(table_, &PlantTable::WatchChanged, this,
          &PlantWindow::StoreWatchLists);
  // Choosing a row (a double click, Enter, or a single click where the
  // desktop activates so) opens its detail; choosing it again keeps it.
  const auto choose = [this](const QModelIndex& index) {
    OpenDetail(order_->mapToSource(index).row());
  };
  connect(view_, &QAbstractItemView::activated, this, choose);
  connect(view_, &QAbstractItemView::doubleClicked, this, choose);
  LoadWatchLists();
  SetLanguage(i18n::lgLatvian);
  language_ = i18n::lgLatvian;
  resize(1600, 600);
}

PlantWindow::~PlantWindow() = default;

void PlantWindow::SetLanguage(i18n::Language language) {
  language_ = language;
  table_->SetLanguage(language);
  setWindowTitle(FromUtf8(i18n::PlantWindowTitle[language]));
  filter_->setPlaceholderText(FromUtf8(i18n::PlantFilterPlaceholder[language]));
  acknowledge_->setText(FromUtf8(i18n::PlantAcknowledge[language]));
  ShowCount();
  if (droppedShown_ > 0) {
    droppedShown_ = 0;
    ShowDropped();
  }
  if (subscriber_) BrokerStateChanged(subscriber_->State(), {});
  if (detail_) detail_->SetLanguage(language);
}

bool PlantWindow::Start() {
  QSettings settings(OpenableSettingsFile(options_.settingsFile),
                     QSettings::IniFormat);
  const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
  const mqtt::Config& c = loaded.config;
  brokerName_ = c.brokerName();
  // The station id is a publisher's: a view that reads needs none.
  std::vector<mqtt::Problem> problems = loaded.problems;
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
  BrokerStateChanged(subscriber_->State(), {});
  return true;
}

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

void PlantWindow::TakeSlice() {
  // A quarter of a frame of work per turn; the rest waits for the next.
  constexpr auto kBudget = std::chrono::milliseconds(4);
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t now = options_.now();
  std::vector<int> changed;
  while (next_ < pending_.size()) {
    plant::ReceivedMessage& m = pending_[next_++];
    pendingBytes_ -= MessageBytes(m);
    if (m.tooLarge) {
      model_.CountDropped(plant::Fault::kTooLarge, m.topic);
    } else {
      const plant::PlantModel::Result r = model_.Take(m.topic, m.payload, now);
      // What was applied leaves at once: its bytes are not held till the
      // batch is through.
      m.payload = QByteArray();
      if (r.replaced) {
        // Another station took the row: nothing of the one before stays.
        table_->SetAlarm(r.station, false);
        if (detail_ && detail_->Station() == r.station) {
          detail_->deleteLater();
          detail_ = nullptr;
        }
      }
      if (r.outcome == plant::PlantModel::Outcome::kChanged) {
        changed.push_back(r.station);
        if (r.wentOffline || r.lostLine || r.inputsChanged) {
          Alarm(r.station, r);
        }
      }
    }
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
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  table_->Refresh(changed);
  if (!changed.empty() && !reorder_->isActive()) reorder_->start();
  if (detail_ &&
      std::binary_search(changed.begin(), changed.end(), detail_->Station())) {
    detail_->Update();
  }
  ShowDropped();
  ShowCount();
}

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
  }
  detail_->show();
  detail_->raise();
  detail_->activateWindow();
}

void PlantWindow::ShowDropped() {
  const std::uint64_t subscriberOverflowed =
      subscriber_ ? subscriber_->Overflowed() : 0;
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

void PlantWindow::ShowCount() {
  count_->setText(Fill(i18n::PlantCountFormat[language_],
                       {QString::number(order_->rowCount()),
                        QString::number(table_->rowCount())}));
}

void PlantWindow::Alarm(int station, const plant::PlantModel::Result& r) {
  const plant::Station& s = model_.Stations()[station];
  const QString id = mqtt::ShownText(s.id);
  const bool stationWatched = table_->Watched(station);
  const bool anything = table_->WatchesAnything(station);
  std::vector<DesktopNotification> raised;
  if (r.wentOffline && anything) {
    raised.push_back({Fill(i18n::PlantAlarmOfflineFormat[language_], {id}),
                      {},
                      NotificationUrgency::Critical,
                      0,
                      s.id + QStringLiteral("/status")});
  }
  if (r.lostLine && anything) {
    raised.push_back({Fill(i18n::PlantAlarmLineLostFormat[language_], {id}),
                      {},
                      NotificationUrgency::Critical,
                      0,
                      s.id + QStringLiteral("/line")});
  }
  for (int i = 0; i < i18n::kInputCount; ++i) {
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
  table_->SetAlarm(station, true);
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

void PlantWindow::AcknowledgeSelected() {
  const QModelIndexList rows = view_->selectionModel()
                                   ? view_->selectionModel()->selectedRows()
                                   : QModelIndexList();
  for (const QModelIndex& row : rows) {
    table_->SetAlarm(order_->mapToSource(row).row(), false);
  }
}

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
  settings.setValue(kWatchedStationsKey, SortedList(table_->WatchedStations()));
  settings.setValue(kWatchedInputsKey, SortedList(table_->WatchedInputs()));
  settings.sync();
}
