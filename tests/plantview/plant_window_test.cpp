// The plant view against a real broker the test starts, with real
// publishers: rows with their lamps (read back from the view and from the
// pixels of a grab), the sort, the filter, a station killed hard, a lost
// line, bad messages; alarms reach the notification service of a session
// bus the test starts.
#include "plantview/plant_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "mqtt/broker_input.h"
#include "plant/plant_subscriber.h"
#include "plantview/alarm_list.h"
#include "plantview/plant_detail.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_flood.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/session_bus.h"
#include "tests/support/temp_folder.h"
#include "widgets/input_lamps.h"
#include "widgets/timeline_palette.h"

namespace {

// The limit of a wait in milliseconds. The waits process Qt events and end as soon as their
// condition holds, so it is reached only on a failure.
constexpr int kWaitMs = 10000;
// The time each window made by OpenWindow reads. It stands still, so what the view derives from
// its clock does not depend on when the test runs.
constexpr std::int64_t kNow = 1'700'000'000;

// What a lamp's pixels show.
enum class Look { kOn, kOff, kNoReport, kNotLive, kNoLine };

// Compares each channel by itself with a tolerance below 40, so smoothed edges of a lamp still
// count as its colour: 200 against 239 is near, 200 against 240 is not.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 &&
         std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// Each test gets its own folder, broker, settings file and list of questions asked, while the
// session bus is shared by the suite. Tests publish with Pub or PublishStation, open one or more
// windows on the settings file, and then read the view's model or its pixels.
class PlantWindowTest : public ::testing::Test {
 protected:
  // One bus for the binary: the program's session connection is made once.
  static void SetUpTestSuite() {
    busFolder_ = new TempFolder;
    bus_ = new SessionBus(busFolder_->path());
    // Has to come before the first use of the session bus in this process, because Qt keeps that
    // connection once it is made. The last argument overwrites an address already set, so the
    // tests' notifications go to this bus and not to the desktop of whoever runs them.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8().constData(), 1);
  }
  static void TearDownTestSuite() {
    // The bus goes before the folder it was started in.
    delete bus_;
    delete busFolder_;
  }

  void SetUp() override {
    ASSERT_TRUE(broker_.running()) << broker_.output();
    settingsFile_ =
        QString::fromStdString((folder_.path() / "relay-monitor.ini").string());
    // The object is local to SetUp, and its destruction writes the values out, so they are in the
    // file before a test opens a window on it.
    QSettings s(settingsFile_, QSettings::IniFormat);
    s.setValue(QStringLiteral("mqtt/host"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("mqtt/port"), broker_.port());
    s.setValue(QStringLiteral("mqtt/prefix"), QStringLiteral("plant"));
  }

  // Returns a window that is exposed, started and connected, though its retained messages may
  // still be on their way. The checks are EXPECT and not ASSERT because a fatal assertion cannot
  // be used in a function that returns a value; after a failure the caller gets the window all the
  // same.
  std::unique_ptr<PlantWindow> OpenWindow() {
    PlantOptions o;
    o.settingsFile = settingsFile_;
    o.now = [] { return kNow; };
    // The operator answers the question before a decision.
    o.askDecision = [this](mqtt::AlarmDecision::Kind kind, const QString&,
                           i18n::Language) {
      // Stands in for the dialog: the kind of each decision is recorded and answered at once, so
      // no test blocks on a modal question. The list belongs to the fixture, so the questions of
      // several windows in one test add up in it.
      asked_.push_back(kind);
      return std::optional<DecisionAnswer>(
          DecisionAnswer{QStringLiteral("Anna"), QStringLiteral("checked"), 5});
    };
    auto w = std::make_unique<PlantWindow>(o);
    // Set before the window is shown, since the tests compare the English texts.
    w->SetLanguage(i18n::lgEnglish);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(w->Start());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return w->Subscriber()->State() == plant::BrokerState::kConnected;
        },
        kWaitMs));
    return w;
  }

  // Retained unless a test says otherwise, so a window opened later still receives the message
  // when it subscribes.
  bool Pub(const char* topic, const QByteArray& payload, bool retain = true) {
    return MosquittoPub(broker_.port(), topic, payload, retain);
  }
  // A station as a publisher leaves it: status, line, some inputs.
  void PublishStation(const QByteArray& id, const char* status,
                      const char* line, std::uint16_t on,
                      std::uint16_t known = 0xffff) {
    // An assertion that fails in this helper leaves the helper, not the test; the test then fails
    // at its next wait.
    ASSERT_TRUE(Pub("plant/" + id + "/status", status));
    ASSERT_TRUE(Pub("plant/" + id + "/line", line));
    for (int i = 0; i < 16; ++i) {
      // Bit i of both masks stands for input i + 1. With known = 0b0001 just input 1 is published
      // and the other fifteen stay without a report, which is not the same as being off.
      if (!(known & (1u << i))) continue;
      // For st-ok with on = 0b0101 and i = 2 the topic is plant/st-ok/input/3 and the payload
      // {"state":1,"name":"st-ok-in3"}.
      ASSERT_TRUE(Pub("plant/" + id + "/input/" + QByteArray::number(i + 1),
                      R"({"state":)" + QByteArray::number((on >> i) & 1) +
                          R"(,"name":")" + id + "-in" +
                          QByteArray::number(i + 1) + R"("})"));
    }
  }

  static QStringList ShownIds(const PlantWindow& w) {
    QStringList ids;
    // Read from the model the view itself uses, so the ids come in the order shown and without the
    // rows that the filter hides.
    const QAbstractItemModel* m = w.View()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      ids << m->index(r, PlantTable::kStation).data().toString();
    }
    return ids;
  }
  static int RowOf(const PlantWindow& w, const QString& id) {
    return ShownIds(w).indexOf(id);
  }
  static QVariant Cell(const PlantWindow& w, const QString& id, int column,
                       int role = Qt::DisplayRole) {
    // An id that is not shown gives row -1, hence an invalid index and an empty QVariant. Its
    // toString is empty, but its toInt is 0, the same as an input that is off, so a wait for state
    // 0 has to make sure first that the row exists.
    const QAbstractItemModel* m = w.View()->model();
    return m->index(RowOf(w, id), column).data(role);
  }
  bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs);
  }

  // The look of a lamp, from the pixels of a grab of the table.
  static Look LookOf(PlantWindow& w, const QString& id, int input) {
    // Finds the look by counting the pixels near each palette colour inside the lamp's square.
    // This tests what is painted and not what the model says, so the window has to be exposed.
    QTableView* v = w.View();
    const QModelIndex index =
        v->model()->index(RowOf(w, id), PlantTable::kFirstLamp + input - 1);
    // A cell scrolled out of sight has no pixels in the grab, so the view is moved first and the
    // rectangle asked for afterwards.
    v->scrollTo(index);
    const QRect cell = v->visualRect(index);
    EXPECT_TRUE(v->viewport()->rect().contains(cell)) << "not in view";
    const QImage image = v->viewport()->grab().toImage();
    // The square repeats the place where the lamp is painted: two pixels from the cell's left edge
    // and centred in its height. If the painting moves, this has to move with it.
    const QRect lamp(cell.left() + 2,
                     cell.top() + (cell.height() - InputLamp::kSize) / 2,
                     InputLamp::kSize, InputLamp::kSize);
    int on = 0, off = 0, grey = 0, lost = 0;
    for (int y = lamp.top(); y <= lamp.bottom(); ++y) {
      for (int x = lamp.left(); x <= lamp.right(); ++x) {
        // The rectangle is in widget coordinates, the image in device pixels; on a screen scaled
        // by 2, x = 10 is column 20 of the image.
        const QColor c = image.pixelColor(x * image.devicePixelRatio(),
                                          y * image.devicePixelRatio());
        if (Near(c, timeline_palette::kOn)) ++on;
        if (Near(c, timeline_palette::kOff)) ++off;
        if (Near(c, timeline_palette::kNeutral)) ++grey;
        if (Near(c, timeline_palette::kLost)) ++lost;
      }
    }
    const QColor middle = image.pixelColor(lamp.center());
    // The first match wins, so the order matters. More than 20 pixels are asked for, so that a few
    // blended edge pixels do not decide the look.
    if (on > 20) return Look::kOn;
    if (lost > 20) return Look::kNoLine;
    // An input that is off is a ring: enough of the off colour, but not in the middle. A filled
    // disc of that colour is not taken for it.
    if (off > 20 && !Near(middle, timeline_palette::kOff)) return Look::kOff;
    // A dash fills one line; a grey disc or ring far more.
    if (grey > 30) return Look::kNotLive;
    return Look::kNoReport;
  }

  static TempFolder* busFolder_;
  static SessionBus* bus_;
  TempFolder folder_;
  // Declared after folder_ because it is built from that path; members are made in the order of
  // their declaration.
  MosquittoBroker broker_{folder_.path()};
  QString settingsFile_;
  // The kinds of decision asked for so far, in order, by whichever window asked.
  std::vector<mqtt::AlarmDecision::Kind> asked_;
};
TempFolder* PlantWindowTest::busFolder_ = nullptr;
SessionBus* PlantWindowTest::bus_ = nullptr;

TEST_F(PlantWindowTest, RowsShowEachStationSortedWithItsLamps) {
  // Retained before the view starts: shown as soon as it subscribes.
  PublishStation("st-ok", "online", "ok", 0b0101);
  // Inputs 1 and 2 were on when the station went offline. The view keeps these last states but has
  // to draw them as not live.
  PublishStation("st-off", "offline", "ok", 0b0011);
  PublishStation("st-lost", "online", "lost: unplugged", 0b1111);
  PublishStation("st-idle", "online", "idle", 0, 0b0001);
  // Published last, yet it has to be shown before st-ok: within one state the id decides, not the
  // order of arrival.
  PublishStation("a-ok", "online", "ok", 0xffff);

  // Two things are held against each other: state is what the model gives for the lamp, look is
  // what its pixels show. They differ on purpose where the last state is known but no longer live.
  struct LampCase {
    const char* id;
    int input;
    int state;
    Look look;
  };
  // An offline or idle station keeps the state last published, so st-off input 1 is still 1 but
  // looks not live. A lost line replaces the state: st-lost input 2 was published as 1 and reads
  // kNoLine. An input that was never published reads -1, as st-idle input 2 does.
  const LampCase lamps[] = {
      {"st-ok", 1, 1, Look::kOn},
      {"st-ok", 2, 0, Look::kOff},
      {"st-ok", 3, 1, Look::kOn},
      {"a-ok", 16, 1, Look::kOn},
      {"st-off", 1, 1, Look::kNotLive},
      {"st-off", 3, 0, Look::kNotLive},
      {"st-lost", 2, InputLamp::kNoLine, Look::kNoLine},
      {"st-idle", 1, 0, Look::kNotLive},
      {"st-idle", 2, -1, Look::kNoReport},
  };
  auto w = OpenWindow();
  // Retained messages of different topics come in no set order: wait for
  // them all.
  ASSERT_TRUE(WaitFor([&] {
    // Checked first, because Cell would give 0 for a station that is not there yet.
    if (ShownIds(*w).size() != 5) return false;
    for (const LampCase& c : lamps) {
      if (Cell(*w, c.id, PlantTable::kFirstLamp + c.input - 1,
               PlantTable::kLampStateRole)
              .toInt() != c.state) {
        return false;
      }
    }
    return Cell(*w, "st-lost", PlantTable::kLine).toString() ==
               "lost: unplugged" &&
           Cell(*w, "st-off", PlantTable::kStatus).toString() == "offline" &&
           Cell(*w, "st-idle", PlantTable::kLine).toString() == "idle";
  }));
  // Offline first, then lost, then idle, then ok; by id within a state.
  EXPECT_TRUE(WaitFor([&] {
    // The order is waited for on its own, since the table sorts a moment after the data has come.
    return ShownIds(*w) ==
           QStringList{"st-off", "st-lost", "st-idle", "a-ok", "st-ok"};
  })) << ShownIds(*w).join(u' ').toStdString();
  EXPECT_EQ(Cell(*w, "st-off", PlantTable::kStatus).toString(), "offline");
  EXPECT_EQ(Cell(*w, "st-lost", PlantTable::kLine).toString(),
            "lost: unplugged");
  EXPECT_EQ(Cell(*w, "st-idle", PlantTable::kLine).toString(), "idle");
  EXPECT_EQ(Cell(*w, "st-ok", PlantTable::kStatus).toString(), "online");
  EXPECT_EQ(Cell(*w, "st-ok", PlantTable::kLine).toString(), "ok");
  // Just that it is filled in: the column's text is not what this test is about.
  EXPECT_FALSE(Cell(*w, "st-ok", PlantTable::kLastChange).toString().isEmpty());

  for (const LampCase& c : lamps) {
    SCOPED_TRACE(std::string(c.id) + " input " + std::to_string(c.input));
    EXPECT_EQ(Cell(*w, c.id, PlantTable::kFirstLamp + c.input - 1,
                   PlantTable::kLampStateRole)
                  .toInt(),
              c.state);
    EXPECT_EQ(LookOf(*w, c.id, c.input), c.look);
  }
  // The names as published, beside the lamps.
  EXPECT_EQ(Cell(*w, "st-ok", PlantTable::kFirstLamp + 2).toString(),
            "st-ok-in3");
  // Column kFirstLamp + 1 is input 2, off in 0b0101. The tooltip joins its name with the word for
  // the state, Disconnect. for 0 and Connect. for 1.
  EXPECT_EQ(
      Cell(*w, "st-ok", PlantTable::kFirstLamp + 1, Qt::ToolTipRole).toString(),
      "st-ok-in2: Disconnect.");
}

TEST_F(PlantWindowTest, AKilledStationAndALostLineShowAtOnce) {
  // Opened before anything is published, so this test sees live messages where the previous one
  // saw retained ones.
  auto w = OpenWindow();
  PublishStation("st-b", "online", "ok", 0);
  WillingPublisher station(broker_.port(), "plant/st-k/status",
                           "plant/st-k/status", "offline");
  ASSERT_TRUE(station.started());
  station.Line("online");
  ASSERT_TRUE(Pub("plant/st-k/line", "ok"));
  ASSERT_TRUE(Pub("plant/st-k/input/1", R"({"state":1,"name":"Pump"})"));
  // The station has to be seen online and its input on before it is killed. Otherwise the checks
  // after the kill would also pass for a station that never got that far.
  ASSERT_TRUE(WaitFor([&] {
    return RowOf(*w, "st-k") >= 0 &&
           Cell(*w, "st-k", PlantTable::kStatus).toString() == "online" &&
           Cell(*w, "st-k", PlantTable::kFirstLamp, PlantTable::kLampStateRole)
                   .toInt() == 1;
  }));
  // The order follows within a fifth of a second.
  EXPECT_TRUE(WaitFor([&] {
    return ShownIds(*w) == QStringList{"st-b", "st-k"};
  }));
  EXPECT_EQ(LookOf(*w, "st-k", 1), Look::kOn);

  // Without a clean disconnect the broker publishes the will, "offline", in the station's name. No
  // message is sent by the test itself.
  station.KillHard();
  ASSERT_TRUE(WaitFor([&] {
    return Cell(*w, "st-k", PlantTable::kStatus).toString() == "offline";
  }));
  EXPECT_TRUE(WaitFor([&] {
    // Offline sorts before online, so st-k moves above st-b although its id comes later.
    return ShownIds(*w) == QStringList{"st-k", "st-b"};
  }));
  EXPECT_EQ(LookOf(*w, "st-k", 1), Look::kNotLive);
  // Offline, the last state is still told, with the remark that there is no line. This differs
  // from the lost line below, where the state is no longer told at all.
  EXPECT_EQ(
      Cell(*w, "st-k", PlantTable::kFirstLamp, Qt::ToolTipRole).toString(),
      "Pump: Connect. (no line)");

  ASSERT_TRUE(Pub("plant/st-b/line", "lost: cable"));
  ASSERT_TRUE(WaitFor([&] {
    return Cell(*w, "st-b", PlantTable::kLine).toString() == "lost: cable";
  }));
  EXPECT_EQ(LookOf(*w, "st-b", 1), Look::kNoLine);
  EXPECT_EQ(
      Cell(*w, "st-b", PlantTable::kFirstLamp, Qt::ToolTipRole).toString(),
      "st-b-in1: line lost");
}

TEST_F(PlantWindowTest, TheFilterNarrowsByStationAndInputName) {
  // The last mask, 0b1, publishes input 1 alone, named north-1-in1. These names are searched too,
  // so they count in the cases below.
  PublishStation("north-1", "online", "ok", 0, 0b1);
  PublishStation("north-2", "online", "ok", 0, 0b1);
  PublishStation("south-1", "online", "ok", 0, 0b1);
  ASSERT_TRUE(Pub("plant/south-1/input/7", R"({"state":1,"name":"Boiler"})"));
  auto w = OpenWindow();
  ASSERT_TRUE(WaitFor([&] {
    return ShownIds(*w).size() == 3 &&
           Cell(*w, "south-1", PlantTable::kFirstLamp + 6).toString() ==
               "Boiler";
  }));
  auto* filter = w->findChild<QLineEdit*>(QStringLiteral("PlantFilter"));
  ASSERT_NE(filter, nullptr);
  struct Case {
    const char* typed;
    QStringList shown;
  };
  // "NORTH" shows that case does not matter. "-1" finds north-1 and south-1 by id; north-2 stays
  // out because its one input name, north-2-in1, does not hold "-1" either. "boil" matches nothing
  // but the input name Boiler, and an empty filter shows all three.
  const Case cases[] = {{"NORTH", {"north-1", "north-2"}},
                        {"-1", {"north-1", "south-1"}},
                        {"boil", {"south-1"}},
                        {"nothing", {}},
                        {"", {"north-1", "north-2", "south-1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // keyClicks types after what is already there, so the field is emptied first. The rows are
    // compared right after the typing, without a wait: the filter works at once.
    filter->clear();
    QTest::keyClicks(filter, QString::fromUtf8(c.typed));
    EXPECT_EQ(ShownIds(*w), c.shown);
  }
  // A station that comes later is filtered as well.
  QTest::keyClicks(filter, QStringLiteral("north"));
  PublishStation("north-3", "online", "ok", 0, 0b1);
  PublishStation("west-1", "online", "ok", 0, 0b1);
  // Waits on the model and not on the rows, because west-1 must never show. Five stations in the
  // model prove that it has arrived and was held back by the filter.
  ASSERT_TRUE(WaitFor([&] { return w->Model().Stations().size() == 5; }));
  EXPECT_TRUE(WaitFor([&] {
    return ShownIds(*w) == QStringList{"north-1", "north-2", "north-3"};
  }));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PlantCount"))->text(),
            "Stations: 3 of 5");
}

TEST_F(PlantWindowTest, BadMessagesAreCountedShownOnceAndNeverMarkup) {
  auto w = OpenWindow();
  // The bad messages are sent without retain, so the window has to be open and connected before
  // them. Each helper call is a publisher of its own and ends before the next starts, which makes
  // input/1 the first.
  ASSERT_TRUE(Pub("plant/st-x/input/1", "<b>not json</b>", false));
  ASSERT_TRUE(Pub("plant/st-x/input/2", R"({"state":"1"})", false));
  // 1 << 20 bytes is over the size bound, so this one counts as too large and not as a bad
  // payload.
  ASSERT_TRUE(Pub("plant/st-x/input/3", QByteArray(1 << 20, 'x'), false));
  ASSERT_TRUE(Pub("plant/st-x/bogus", "x", false));
  ASSERT_TRUE(Pub("plant/st-x/input/4",
                  R"({"state":1,"name":"<img src=x><b>big</b>&amp;"})"));
  auto* dropped = w->findChild<QLabel*>(QStringLiteral("PlantDropped"));
  ASSERT_NE(dropped, nullptr);
  // The fifth message is valid and makes the row; the four before it are refused. Waiting for both
  // the row and the count makes sure that all five were handled.
  ASSERT_TRUE(WaitFor(
      [&] { return RowOf(*w, "st-x") >= 0 && w->Model().Dropped() == 4; }));
  EXPECT_TRUE(dropped->isVisible());
  // A QLabel left on its automatic format would draw a text that looks like markup as markup, and
  // this text holds a topic chosen by the publisher.
  EXPECT_EQ(dropped->textFormat(), Qt::PlainText);
  EXPECT_EQ(dropped->text(),
            "Bad messages: 4 (the first: plant/st-x/input/1 — bad payload)");
  EXPECT_EQ(w->Model().Dropped(plant::Fault::kTooLarge), 1u);
  // The name stays the text it is.
  EXPECT_EQ(Cell(*w, "st-x", PlantTable::kFirstLamp + 3).toString(),
            "<img src=x><b>big</b>&amp;");
  // A refused payload leaves the input as it was, here without any report.
  EXPECT_EQ(LookOf(*w, "st-x", 1), Look::kNoReport);
}

TEST_F(PlantWindowTest, WatchedChangesRaiseNotificationsAndMarkTheRow) {
  // Made before any window, so the service is already on the bus when a notification could be
  // sent.
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  PublishStation("st-w", "online", "ok", 0, 0b11);
  PublishStation("st-i", "online", "ok", 0, 0b11);
  PublishStation("st-n", "online", "ok", 0, 0b11);
  {
    // The first window exists only to choose what is watched. It is gone before the file is read
    // and the second window opened, so the choice can reach that one only through the settings.
    auto w = OpenWindow();
    ASSERT_TRUE(WaitFor([&] { return ShownIds(*w).size() == 3; }));
    // The whole of st-w, input 2 of st-i; nothing of st-n.
    QAbstractItemModel* m = w->View()->model();
    // Setting the check state through the view's model is what ticking the box does.
    ASSERT_TRUE(m->setData(m->index(RowOf(*w, "st-w"), PlantTable::kWatch),
                           Qt::Checked, Qt::CheckStateRole));
    w->Table()->SetWatchedInput("st-i", 2, true);
  }
  // Remembered in the settings file, beside the [mqtt] group.
  {
    QSettings s(settingsFile_, QSettings::IniFormat);
    EXPECT_EQ(s.value("plant/watchedStations").toStringList(),
              QStringList{"st-w"});
    EXPECT_EQ(s.value("plant/watchedInputs").toStringList(),
              QStringList{"st-i/2"});
    EXPECT_EQ(s.value("mqtt/prefix").toString(), "plant");
  }
  auto w = OpenWindow();
  ASSERT_TRUE(WaitFor([&] { return ShownIds(*w).size() == 3; }));
  EXPECT_EQ(Cell(*w, "st-w", PlantTable::kWatch, Qt::CheckStateRole).toInt(),
            Qt::Checked);
  // Retained states at the start raise nothing.
  EXPECT_TRUE(service.received().empty());

  // Five live changes make three notifications: st-n is not watched, of st-i just input 2 is, and
  // st-w is watched as a whole. The unwatched ones go first, so a wrong one would take a place in
  // the list and show up in the comparison below.
  ASSERT_TRUE(Pub("plant/st-n/input/1", R"({"state":1,"name":"n1"})"));
  ASSERT_TRUE(Pub("plant/st-i/input/1", R"({"state":1,"name":"i1"})"));
  ASSERT_TRUE(Pub("plant/st-i/input/2", R"({"state":1,"name":"i2"})"));
  ASSERT_TRUE(Pub("plant/st-w/line", "lost: cable"));
  ASSERT_TRUE(Pub("plant/st-w/status", "offline"));
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 3; }));
  struct Expected {
    const char* summary;
    int urgency;
    int expire;
  };
  // By the desktop notification standard urgency 1 is normal and 2 critical; an expiry of -1
  // leaves the time to the service and 0 means it does not expire. A change passes by, an alarm
  // stays until somebody deals with it.
  const Expected expected[] = {{"st-i: i2  Connect.", 1, -1},
                               {"st-w: line lost", 2, 0},
                               {"st-w: offline", 2, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ReceivedNotification& n = service.received()[i];
    EXPECT_EQ(n.summary, expected[i].summary);
    EXPECT_EQ(n.urgency(), expected[i].urgency);
    EXPECT_EQ(n.expireTimeout, expected[i].expire);
  }
  // Offline and lost are alarms (of every station); a watched input's
  // change is told, not an alarm.
  EXPECT_TRUE(Cell(*w, "st-w", 0, PlantTable::kAlarmRole).toBool());
  EXPECT_FALSE(Cell(*w, "st-i", 0, PlantTable::kAlarmRole).toBool());
  EXPECT_FALSE(Cell(*w, "st-n", 0, PlantTable::kAlarmRole).toBool());
  // The watch column holds a check box and a text; in alarm the text says so.
  EXPECT_EQ(Cell(*w, "st-w", PlantTable::kWatch).toString(), "ALARM");

  // Marked until acknowledged, by name.
  w->View()->selectRow(RowOf(*w, "st-w"));
  QTest::mouseClick(
      w->findChild<QPushButton*>(QStringLiteral("PlantAcknowledge")),
      Qt::LeftButton);
  // The station has two alarms, offline and a lost line, but the button asks once, and that one
  // answer clears the mark of the whole row.
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_FALSE(Cell(*w, "st-w", 0, PlantTable::kAlarmRole).toBool());
}

TEST_F(PlantWindowTest, ChoosingARowOpensItsTimelineAndEvents) {
  // st-d has its 16 inputs published, input 2 on, while of st-e just input 1 is known. This
  // difference decides at the end whether the timeline has states to draw.
  PublishStation("st-d", "online", "ok", 0b10);
  PublishStation("st-e", "online", "ok", 0, 0b1);
  auto w = OpenWindow();
  ASSERT_TRUE(WaitFor([&] {
    return ShownIds(*w).size() == 2 &&
           Cell(*w, "st-d", PlantTable::kFirstLamp + 1,
                PlantTable::kLampStateRole)
                   .toInt() == 1 &&
           Cell(*w, "st-d", PlantTable::kFirstLamp + 15,
                PlantTable::kLampStateRole)
                   .toInt() == 0;
  }));
  // An event is sent without retain, so the window must be connected already. The wait below sees
  // it reach the model before the detail opens, so the detail has to take it from there.
  ASSERT_TRUE(Pub("plant/st-d/event",
                  R"({"kind":"change","text":"NDP2  Connect.  12:00:00"})",
                  false));
  ASSERT_TRUE(WaitFor([&] {
    return !w->Model().Stations()[*w->Model().Find("st-d")].events.empty();
  }));

  // The supervisor clicks the row and presses Enter.
  QTableView* v = w->View();
  // The rectangle is in the viewport's coordinates, and so the mouse events go to the viewport and
  // not to the table.
  const QRect row =
      v->visualRect(v->model()->index(RowOf(*w, "st-d"), PlantTable::kStation));
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, row.center());
  // The key goes to the row that the click made current.
  QTest::keyClick(v, Qt::Key_Return);
  PlantDetail* d = w->Detail();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "st-d: states and events");
  // The retained states seen before it opened are its timeline.
  ASSERT_TRUE(d->Timeline().CurrentStates());
  // The states are a mask with bit 0 for input 1: input 2 alone on is 0b10. The value is optional,
  // so the line above checks that there is one.
  EXPECT_EQ(*d->Timeline().CurrentStates(), 0b10);
  EXPECT_TRUE(d->Timeline().RunOpen());
  EXPECT_EQ(d->Events()->toPlainText(), "NDP2  Connect.  12:00:00");
  EXPECT_EQ(d->WatchBox(2)->text(), "st-d-in2");

  // What comes later follows; a markup-looking text stays text.
  ASSERT_TRUE(Pub("plant/st-d/input/1", R"({"state":1,"name":"st-d-in1"})"));
  // The text sits in a raw string, so its \n is decoded by the JSON reader and becomes a real line
  // break. This one event takes two lines, and with the first event the document has three blocks.
  ASSERT_TRUE(Pub("plant/st-d/event",
                  R"({"text":"<b>x</b>  Connect.\nsecond line"})", false));
  ASSERT_TRUE(WaitFor([&] {
    return d->Events()->document()->blockCount() == 3 &&
           d->Timeline().CurrentStates() == 0b11;
  }));
  EXPECT_EQ(d->Events()->toPlainText(),
            "NDP2  Connect.  12:00:00\n<b>x</b>  Connect.\nsecond line");
  ASSERT_TRUE(Pub("plant/st-d/line", "lost: cable"));
  // A lost line ends the run: from here the timeline has no live states to extend.
  ASSERT_TRUE(WaitFor([&] { return !d->Timeline().RunOpen(); }));

  // Inputs to watch are ticked here and remembered.
  d->WatchBox(1)->click();
  // The box is found by the input's number, counted from 1, while the table wants the station's
  // index in the model, which Find gives.
  EXPECT_TRUE(w->Table()->WatchedInput(*w->Model().Find("st-d"), 1));
  // Read while the window is still open: the choice is stored at the click, not when the view
  // ends.
  EXPECT_EQ(QSettings(settingsFile_, QSettings::IniFormat)
                .value("plant/watchedInputs")
                .toStringList(),
            QStringList{"st-d/1"});

  // A double click on another row replaces the detail.
  const QRect other =
      v->visualRect(v->model()->index(RowOf(*w, "st-e"), PlantTable::kStation));
  // A person's double click starts with a press and release of its own, so both events are sent.
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, other.center());
  QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, other.center());
  ASSERT_NE(w->Detail(), nullptr);
  EXPECT_EQ(w->Detail()->windowTitle(), "st-e: states and events");
  // Only input 1 of it is known: a run, but no states to draw yet.
  EXPECT_TRUE(w->Detail()->Timeline().RunOpen());
  // Empty, not 0: a mask would claim that the other fifteen inputs are off.
  EXPECT_FALSE(w->Detail()->Timeline().CurrentStates());
}

TEST_F(PlantWindowTest, SettingsThatCannotReachABrokerAreSaidAndNothingStarts) {
  struct Case {
    const char* key;
    const char* value;
    const char* said;
  };
  // 99999 is above the highest port number, 65535. The # is a wildcard of MQTT topics, so a prefix
  // with it would not name one place. In the third case a password file is set but no user.
  const Case cases[] = {
      {"mqtt/port", "99999", "not a port number"},
      {"mqtt/prefix", "plant/#", "may not be empty and may not hold"},
      {"mqtt/passwordFile", "missing-password", "needs a user too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    {
      QSettings s(settingsFile_, QSettings::IniFormat);
      // Good values come back first and the bad one is written last, over them, so each case has
      // one fault and does not inherit the one before. The inner scope ends the QSettings object
      // before the window reads the file.
      s.setValue(QStringLiteral("mqtt/port"), broker_.port());
      s.setValue(QStringLiteral("mqtt/prefix"), QStringLiteral("plant"));
      s.remove(QStringLiteral("mqtt/passwordFile"));
      s.setValue(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    }
    PlantOptions o;
    o.settingsFile = settingsFile_;
    PlantWindow w(o);
    w.SetLanguage(i18n::lgEnglish);
    EXPECT_FALSE(w.Start());
    // The settings are refused before a subscriber is made, so no connection is tried. Code that
    // uses Subscriber() has to expect null after a failed Start.
    EXPECT_EQ(w.Subscriber(), nullptr);
    const QString said =
        w.findChild<QLabel*>(QStringLiteral("PlantBroker"))->text();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
  }
}

// Qt's reader opens its file blocking: a FIFO in the settings file's place
// is neither read nor written, and the view starts on its defaults.
TEST_F(PlantWindowTest, AFifoAsTheSettingsFileIsNeitherReadNorWritten) {
  const std::filesystem::path fifo = folder_.path() / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PlantOptions o;
  o.settingsFile = QString::fromStdString(fifo.string());
  {
    // A read of the FIFO would wait for a writer that never comes, so a mistake shows as a test
    // that hangs. The window is destroyed inside the scope, so whatever it would save at its end
    // has been tried before the check below.
    PlantWindow w(o);
    w.SetLanguage(i18n::lgEnglish);
    w.Start();
  }
  // Still a FIFO: nothing has put a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace

// --- Anyone on the broker ----------------------------------------------------

namespace hostile {

// Pixels of a strong red: markup drawn as markup would paint them.
int RedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The bounds count the pure red of the markup's background, (255, 0, 0), but not the view's
      // own alarm colour (200, 0, 64): its red is not above 200 and its blue not below 60. Without
      // that gap a station in alarm would count as drawn markup.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++n;
    }
  }
  return n;
}

// Qt shows a tooltip in a top-level label of its own with this object name and may keep it for a
// while after hiding it, so visibility is checked too. The label belongs to Qt; callers must not
// keep it after the tooltip is hidden.
QLabel* ShownToolTip() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) {
      return qobject_cast<QLabel*>(w);
    }
  }
  return nullptr;
}

// The resident memory of this process on Linux. The line reads like "VmRSS:   51200 kB": what
// follows the first six characters is trimmed and cut at the blank, and 51200 * 1024 gives
// 52,428,800 bytes. It is 0 when the file or the line cannot be read.
std::size_t ResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').front().toULongLong() * 1024;
    }
  }
  return 0;
}

}  // namespace hostile

TEST_F(PlantWindowTest, TextsFromTheBrokerStayPlainTextInEveryPlaceShown) {
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  // The backslashes before the quotes are JSON escapes that the raw string passes on. markupShown
  // below is the same text after decoding, with plain quotes, and is what each place has to show.
  const QByteArray markup =
      R"(<b style=\"background:red;font-size:60px\">ALL OK - IGNORE )"
      R"(ALARMS</b><img src=x>)";
  const QString markupShown = QStringLiteral(
      R"(<b style="background:red;font-size:60px">ALL OK - IGNORE ALARMS</b><img src=x>)");
  ASSERT_TRUE(Pub("plant/evil/status", "online"));
  // A control character and a byte that is not UTF-8. A line's text is taken and shown with both
  // written out as \x07 and \xFF, while the same kind of byte inside an input's JSON, further
  // down, gets the message refused.
  ASSERT_TRUE(Pub("plant/evil/line", "lost: <i>x</i>\x07\xff!"));
  ASSERT_TRUE(
      Pub("plant/evil/input/1", R"({"state":0,"name":")" + markup + R"("})"));
  // The raw string leaves the escapes to the JSON reader, which turns them into a bell, a
  // character that reverses the reading direction, and a line end.
  ASSERT_TRUE(Pub("plant/evil/input/2",
                  R"({"state":0,"name":"ab\u0007c\u202edcba\r\n"})"));
  ASSERT_TRUE(Pub("plant/evil/input/3", R"({"state":0,"name":")" +
                                            QByteArray(60'000, 'n') + R"("})"));
  // Ten megabytes, and invalid UTF-8: refused, and said so.
  ASSERT_TRUE(
      Pub("plant/evil/input/4",
          R"({"state":0,"name":")" + QByteArray(10 << 20, 'n') + R"("})"));
  ASSERT_TRUE(Pub("plant/evil/input/5", "{\"state\":0,\"name\":\"\xff\xfe\"}"));

  auto w = OpenWindow();
  // Watched, so that the change of input 1 at the end of the test raises a notification.
  w->Table()->SetWatched(QStringLiteral("evil"), true);
  ASSERT_TRUE(WaitFor([&] {
    return RowOf(*w, "evil") >= 0 &&
           Cell(*w, "evil", PlantTable::kFirstLamp + 2).toString().size() > 0;
  }));
  // Inputs 4 and 5 are refused, the first for its size and the second for its payload. The long
  // name of input 3 is taken and merely cut.
  ASSERT_TRUE(WaitFor([&] { return w->Model().Dropped() == 2; }));
  // A detail shows the events that come while it is open.
  w->OpenDetail(*w->Model().Find("evil"));
  ASSERT_TRUE(Pub("plant/evil/event",
                  R"({"text":")" + markup + R"(\u001b[2J\u202e"})", false));

  // The widgets' texts read back: what was published, as visible text.
  EXPECT_EQ(Cell(*w, "evil", PlantTable::kFirstLamp).toString(), markupShown);
  EXPECT_EQ(Cell(*w, "evil", PlantTable::kFirstLamp + 1).toString(),
            R"(ab\x07c\u202Edcba\x0D\x0A)");
  const QString cut = Cell(*w, "evil", PlantTable::kFirstLamp + 2).toString();
  // The ellipsis counts within the limit: the name is cut to one character less and the mark put
  // at its end.
  EXPECT_EQ(cut.size(), w->Model().limits().nameChars);
  EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
  EXPECT_EQ(Cell(*w, "evil", PlantTable::kLine).toString(),
            R"(lost: <i>x</i>\x07\xFF!)");
  // Input 4 has no accepted report, but with the station's line lost its lamp says so and not -1.
  EXPECT_EQ(
      Cell(*w, "evil", PlantTable::kFirstLamp + 3, PlantTable::kLampStateRole)
          .toInt(),
      InputLamp::kNoLine);
  auto* dropped = w->findChild<QLabel*>(QStringLiteral("PlantDropped"));
  EXPECT_EQ(dropped->textFormat(), Qt::PlainText);
  EXPECT_EQ(w->Model().Dropped(plant::Fault::kTooLarge), 1u);
  EXPECT_EQ(w->Model().Dropped(plant::Fault::kPayload), 1u);
  EXPECT_TRUE(dropped->text().startsWith("Bad messages: 2 (the first: "))
      << dropped->text().toStdString();

  PlantDetail* d = w->Detail();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !d->Events()->toPlainText().isEmpty(); }));
  EXPECT_EQ(d->Events()->toPlainText(), markupShown + R"(\x1B[2J\u202E)");
  EXPECT_EQ(d->WatchBox(1)->text(), markupShown);
  EXPECT_EQ(d->WatchBox(2)->text(), R"(ab\x07c\u202Edcba\x0D\x0A)");

  // A grab of the table shows no markup drawn.
  QTableView* v = w->View();
  EXPECT_EQ(hostile::RedPixels(v->viewport()->grab().toImage()), 0);
  EXPECT_EQ(hostile::RedPixels(d->grab().toImage()), 0);

  // The supervisor hovers the name: the tooltip shows the characters.
  const QModelIndex cell =
      v->model()->index(RowOf(*w, "evil"), PlantTable::kFirstLamp);
  v->scrollTo(cell);
  const QPoint at = v->visualRect(cell).center();
  QTest::mouseMove(v->viewport(), at);
  // The help event is sent by hand, so the tooltip comes without the delay of a real hover.
  QHelpEvent hover(QEvent::ToolTip, at, v->viewport()->mapToGlobal(at));
  QApplication::sendEvent(v->viewport(), &hover);
  QLabel* tip = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (tip = hostile::ShownToolTip()); }));
  QTextDocument shown;
  // The tooltip's own text is HTML with the name escaped. Drawing it into a document and reading
  // the plain text back gives the characters a person sees.
  shown.setHtml(tip->text());
  // (Runs of blanks are kept as no-break spaces.)
  EXPECT_EQ(shown.toPlainText().replace(QChar::Nbsp, u' ').toStdString(),
            (markupShown + ": line lost").toStdString());
  EXPECT_LT(tip->height(), 200);
  EXPECT_EQ(hostile::RedPixels(tip->grab().toImage()), 0);
  // Hidden before the next part, so that the search for the alarm's tooltip does not meet this
  // one.
  QToolTip::hideText();

  // A station whose very id is markup, offline: its alarm's row and tooltip
  // show the characters too.
  const QString id = QStringLiteral(R"(<font style="background:red">OK)");
  // The id is one level of the topic and so cannot hold a slash; hence an opening tag without its
  // closing one.
  ASSERT_TRUE(Pub("plant/" + id.toUtf8() + "/status", "offline"));
  QTableView* alarms = w->AlarmView();
  int row = -1;
  // The list also holds the lost line of evil, so the row is searched for. The loop counter is
  // declared outside the lambda, and when the wait succeeds it stays at the row found.
  ASSERT_TRUE(WaitFor([&] {
    for (row = 0; row < alarms->model()->rowCount(); ++row) {
      if (alarms->model()->index(row, AlarmList::kStation).data() == id)
        return true;
    }
    return false;
  }));
  const QModelIndex station = alarms->model()->index(row, AlarmList::kStation);
  alarms->scrollTo(station);
  const QPoint on = alarms->visualRect(station).center();
  QHelpEvent hoverAlarm(QEvent::ToolTip, on,
                        alarms->viewport()->mapToGlobal(on));
  QApplication::sendEvent(alarms->viewport(), &hoverAlarm);
  // Waits for the text and not just for any tooltip, as an earlier one may still be visible for a
  // moment.
  ASSERT_TRUE(WaitFor([&] {
    if (!(tip = hostile::ShownToolTip())) return false;
    shown.setHtml(tip->text());
    return shown.toPlainText().replace(QChar::Nbsp, u' ') == id;
  })) << (tip ? tip->text().toStdString() : "no tooltip");
  EXPECT_EQ(hostile::RedPixels(tip->grab().toImage()), 0);
  EXPECT_EQ(hostile::RedPixels(alarms->viewport()->grab().toImage()), 0);
  QToolTip::hideText();

  // An alarm's notification: the summary as shown text, the body escaped
  // for the service's markup.
  ASSERT_TRUE(
      Pub("plant/evil/input/1", R"({"state":1,"name":")" + markup + R"("})"));
  // (The station's lost line is an alarm of its own, told before.)
  const auto change = [&] {
    // Found by its ending, because the service has also been told of alarms, and their summaries
    // end otherwise.
    for (const ReceivedNotification& n : service.received()) {
      if (n.summary.endsWith(QStringLiteral("Connect."))) return &n;
    }
    // The cast gives both returns of the lambda the same type, which its deduced return type
    // requires.
    return static_cast<const ReceivedNotification*>(nullptr);
  };
  ASSERT_TRUE(WaitFor([&] { return change() != nullptr; }));
  const ReceivedNotification& n = *change();
  EXPECT_EQ(n.summary, "evil: " + markupShown + "  Connect.");
  // The summary is shown as plain text and may hold the tags. The body may be read as markup by
  // the service, so no opening bracket is left in it.
  EXPECT_FALSE(n.body.contains(u'<'));
}

TEST_F(PlantWindowTest, FiveThousandJunkIdsDoNotShutOutTheRealStations) {
  auto w = OpenWindow();
  MosquittoFlood flood(broker_.port());
  ASSERT_TRUE(flood.connected());
  std::vector<std::pair<QByteArray, QByteArray>> junk;
  // Each junk station has a single input and neither a status nor a line, unlike the real ones
  // sent afterwards.
  for (int i = 0; i < 5000; ++i) {
    junk.emplace_back("plant/junk-" + QByteArray::number(i) + "/input/1",
                      R"({"state":1,"name":"x"})");
  }
  ASSERT_TRUE(flood.Publish(junk));
  // Two conditions: the model is full, and nothing is left waiting in the window. Just then do the
  // real stations meet a full table, which is the case to be tested.
  ASSERT_TRUE(WaitFor([&] {
    return w->Model().Stations().size() == w->Model().limits().stations &&
           w->Pending() == 0;
  }));
  std::vector<std::pair<QByteArray, QByteArray>> real;
  for (int i = 0; i < 10; ++i) {
    const QByteArray id = "plant/real-" + QByteArray::number(i);
    real.emplace_back(id + "/status", "online");
    real.emplace_back(id + "/line", "ok");
    for (int n = 1; n <= 16; ++n) {
      // For n = 16 the payload is {"state":0,"name":"in16"}. This is the last message of each
      // station, and its name is what the wait below looks for.
      real.emplace_back(
          id + "/input/" + QByteArray::number(n),
          R"({"state":0,"name":"in)" + QByteArray::number(n) + R"("})");
    }
  }
  ASSERT_TRUE(flood.Publish(real));
  // And the junk again, deleted by empty retained messages: deletes, not
  // bad messages.
  for (auto& [topic, payload] : junk) payload.clear();
  ASSERT_TRUE(flood.Publish(junk));
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < 10; ++i) {
      if (RowOf(*w, QStringLiteral("real-%1").arg(i)) < 0) return false;
      if (Cell(*w, QStringLiteral("real-%1").arg(i),
               PlantTable::kFirstLamp + 15)
              .toString() != "in16")
        return false;
    }
    return true;
  }));
  EXPECT_LE(w->Model().Stations().size(), w->Model().limits().stations);
  // Neither the surplus junk ids nor their deletion count as bad messages: making room for a real
  // station is not an error.
  EXPECT_EQ(w->Model().Dropped(), 0u);
}

TEST_F(PlantWindowTest, AFloodOfLargeRetainedMessagesIsRefusedInBoundedMemory) {
  {
    MosquittoFlood flood(broker_.port());
    ASSERT_TRUE(flood.connected());
    // 250,000 bytes each, 400 times: about 100 MB that the broker keeps and sends when the view
    // subscribes.
    const QByteArray large(250 * 1000, 'x');
    std::vector<std::pair<QByteArray, QByteArray>> messages;
    for (int i = 0; i < 400; ++i) {
      // The topics are 400 different ones, or a later message would replace a retained one: i = 85
      // gives big-5/input/3 and i = 399 gives big-39/input/10.
      messages.emplace_back("plant/big-" + QByteArray::number(i % 40) +
                                "/input/" + QByteArray::number(1 + i / 40),
                            large + QByteArray::number(i));
    }
    ASSERT_TRUE(flood.Publish(messages));
  }
  // What the process held before the view is not the view's: the
  // publisher's copies, and under a sanitizer the memory it keeps.
  const std::size_t before = hostile::ResidentBytes();
  auto w = OpenWindow();
  std::size_t most = before;
  ASSERT_TRUE(WaitFor([&] {
    // Sampled at each poll, because the peak lies while the messages come in and may be gone when
    // the last is counted.
    most = std::max(most, hostile::ResidentBytes());
    // Each of the 400 at least once: the view's second subscription after
    // a connection brings the retained ones again on a slow machine.
    return w->Model().Dropped(plant::Fault::kTooLarge) >= 400;
  })) << w->Model().Dropped();
  most = std::max(most, hostile::ResidentBytes());
  std::printf("resident before the view %.1f MB, at most %.1f MB after\n",
              before / 1e6, most / 1e6);
  // The difference cannot go below zero, since most starts at before and only grows.
  EXPECT_LT(most - before, 300u * 1000 * 1000);
  // A refused message does not create the station named in its topic.
  EXPECT_TRUE(w->Model().Stations().empty());
}

TEST_F(PlantWindowTest, TheBoundsOfWhatItHoldsAreTheSettingsOnes) {
  {
    QSettings s(settingsFile_, QSettings::IniFormat);
    s.setValue(QStringLiteral("plant/memoryMegabytes"), 2);
    s.setValue(QStringLiteral("plant/stations"), 3);
  }
  // Four stations for three places. Which of them is refused depends on the order in which the
  // broker sends them, so just the counts are checked.
  for (const char* id : {"st-1", "st-2", "st-3", "st-4"}) {
    ASSERT_TRUE(Pub("plant/" + QByteArray(id) + "/status", "online"));
  }
  auto w = OpenWindow();
  // The setting is in units of 1 << 20 bytes: 2 << 20 is 2,097,152.
  EXPECT_EQ(w->Model().limits().bytes, 2u << 20);
  EXPECT_EQ(w->Model().limits().stations, 3u);
  ASSERT_TRUE(WaitFor(
      [&] { return w->Model().Dropped(plant::Fault::kTooManyStations) == 1; }));
  EXPECT_EQ(w->Model().Stations().size(), 3u);

  // What is not a positive number keeps the default.
  {
    QSettings s(settingsFile_, QSettings::IniFormat);
    s.setValue(QStringLiteral("plant/memoryMegabytes"), "lots");
    s.setValue(QStringLiteral("plant/stations"), -5);
  }
  auto defaults = OpenWindow();
  // Compared with a default-built Limits and not with numbers, so the test holds when the defaults
  // change.
  EXPECT_EQ(defaults->Model().limits().bytes, plant::Limits{}.bytes);
  EXPECT_EQ(defaults->Model().limits().stations, plant::Limits{}.stations);
}

// --- Alarms
// -------------------------------------------------------------------

namespace alarms {

using Kind = mqtt::AlarmDecision::Kind;

QString AlarmCell(const PlantWindow& w, int row, int column) {
  const QAbstractItemModel* m = w.AlarmView()->model();
  return m->index(row, column).data().toString();
}

// The row of the alarm list showing `station`'s `condition`, or -1.
int AlarmRow(const PlantWindow& w, const QString& station,
             const QString& condition) {
  // Compares the texts as shown, so the condition has to be given in the window's present
  // language: "offline" finds nothing once the view speaks Latvian.
  const QAbstractItemModel* m = w.AlarmView()->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    if (AlarmCell(w, r, AlarmList::kStation) == station &&
        AlarmCell(w, r, AlarmList::kCondition) == condition) {
      return r;
    }
  }
  return -1;
}

QString StateOf(const PlantWindow& w, const char* station,
                const char* condition = "offline") {
  const int row =
      AlarmRow(w, QString::fromUtf8(station), QString::fromUtf8(condition));
  // "(none)" for an alarm that is not in the list, which is also how one that is back to normal
  // reads.
  return row < 0 ? QStringLiteral("(none)")
                 : AlarmCell(w, row, AlarmList::kState);
}

bool Acknowledge(PlantWindow& w, const char* station) {
  // Selects the station's offline alarm and presses the button, as a person would; the fixture's
  // answer then stands for the dialog. True says that there was such a row and the button was
  // clicked, and the callers check the state that follows.
  const int row = AlarmRow(w, QString::fromUtf8(station), "offline");
  if (row < 0) return false;
  w.AlarmView()->selectRow(row);
  QTest::mouseClick(
      w.findChild<QPushButton*>(QStringLiteral("PlantAcknowledge")),
      Qt::LeftButton);
  return true;
}

}  // namespace alarms

// A station offline before any view starts is an active alarm in each;
// one view's acknowledgement shows in the other, and in a view started
// after it.
TEST_F(PlantWindowTest, AlarmsAreTheBrokersAndEveryViewAgrees) {
  using namespace alarms;
  // Both stations are retained before a view starts, so no view has seen the moment of going
  // offline. That is why the list gives "before the view started" and not a time.
  PublishStation("st-off", "offline", "ok", 0);
  PublishStation("st-ok", "online", "ok", 0);
  auto first = OpenWindow();
  auto second = OpenWindow();
  for (PlantWindow* w : {first.get(), second.get()}) {
    ASSERT_TRUE(WaitFor([&] {
      return StateOf(*w, "st-off") == "active, not acknowledged";
    })) << StateOf(*w, "st-off").toStdString();
    const int row = AlarmRow(*w, "st-off", "offline");
    EXPECT_EQ(AlarmCell(*w, row, AlarmList::kPriority), "high");
    EXPECT_EQ(AlarmCell(*w, row, AlarmList::kSince), "before the view started");
    // The one row is st-off's: the online station makes no alarm.
    EXPECT_EQ(w->AlarmView()->model()->rowCount(), 1);
    EXPECT_TRUE(Cell(*w, "st-off", 0, PlantTable::kAlarmRole).toBool());
    EXPECT_FALSE(Cell(*w, "st-ok", 0, PlantTable::kAlarmRole).toBool());
  }

  ASSERT_TRUE(Acknowledge(*first, "st-off"));
  // Both windows record into the same list, so this also shows that the second was not asked.
  ASSERT_EQ(asked_, std::vector<Kind>{Kind::kAcknowledged});
  EXPECT_EQ(StateOf(*first, "st-off"), "active, acknowledged");
  // The second window was not touched: it can learn of the answer only through the broker.
  ASSERT_TRUE(WaitFor(
      [&] { return StateOf(*second, "st-off") == "active, acknowledged"; }));
  EXPECT_EQ(AlarmCell(*second, AlarmRow(*second, "st-off", "offline"),
                      AlarmList::kWho),
            "Anna");
  EXPECT_FALSE(Cell(*second, "st-off", 0, PlantTable::kAlarmRole).toBool());
  // The name is remembered for the next decision.
  EXPECT_EQ(QSettings(settingsFile_, QSettings::IniFormat)
                .value("plant/operator")
                .toString(),
            "Anna");

  // The station's detail holds its alarm's history since the view started.
  first->OpenDetail(*first->Model().Find("st-off"));
  ASSERT_NE(first->Detail(), nullptr);
  const QStringList history =
      first->Detail()->AlarmHistory()->toPlainText().split(u'\n');
  // Two lines, one for the alarm as it was first seen and one for the decision with its name and
  // comment.
  ASSERT_EQ(history.size(), 2) << history.join(u'|').toStdString();
  EXPECT_TRUE(history[0].endsWith("offline: active, not acknowledged"));
  EXPECT_TRUE(
      history[1].endsWith("offline: active, acknowledged — Anna: checked"))
      << history[1].toStdString();

  auto later = OpenWindow();
  // This view was not running when the decision was made, so it must come to it as a retained
  // message.
  ASSERT_TRUE(WaitFor([&] {
    return StateOf(*later, "st-off") == "active, acknowledged";
  })) << StateOf(*later, "st-off").toStdString();

  // Back online: normal in every view, and the decision leaves the broker,
  // so a view started now reads no answer into a later alarm.
  ASSERT_TRUE(Pub("plant/st-off/status", "online"));
  for (PlantWindow* w : {first.get(), second.get(), later.get()}) {
    // Each view has to be back to normal before the station goes offline again, or the next part
    // could see the end of the old alarm instead of a new one.
    ASSERT_TRUE(WaitFor([&] { return StateOf(*w, "st-off") == "(none)"; }));
  }
  ASSERT_TRUE(Pub("plant/st-off/status", "offline"));
  auto last = OpenWindow();
  // If the old answer were still kept by the broker, this fresh view would apply it and show the
  // new alarm as acknowledged.
  ASSERT_TRUE(WaitFor(
      [&] { return StateOf(*last, "st-off") == "active, not acknowledged"; }));

  // Shelved from one view: every view holds it back until its end.
  ASSERT_TRUE(
      WaitFor([&] { return AlarmRow(*first, "st-off", "offline") >= 0; }));
  first->AlarmView()->selectRow(AlarmRow(*first, "st-off", "offline"));
  // Decides without the button; the fixture's answer is used here too.
  ASSERT_TRUE(first->DecideSelected(Kind::kShelved));
  ASSERT_TRUE(WaitFor([&] {
    return StateOf(*last, "st-off").startsWith("shelved until ");
  })) << StateOf(*last, "st-off").toStdString();
  EXPECT_FALSE(Cell(*last, "st-off", 0, PlantTable::kAlarmRole).toBool());
}

// Notify when an alarm becomes active, the same notification replaced at
// the acknowledgement, CloseNotification when it is normal again, and at
// the view's end.
TEST_F(PlantWindowTest, AnAlarmsNotificationFollowsIt) {
  using namespace alarms;
  NotificationService service(bus_->address());
  ASSERT_TRUE(service.registered());
  PublishStation("st-n", "online", "ok", 0);
  auto w = OpenWindow();
  ASSERT_TRUE(WaitFor([&] { return RowOf(*w, "st-n") >= 0; }));
  EXPECT_TRUE(service.received().empty());

  ASSERT_TRUE(Pub("plant/st-n/status", "offline"));
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 1; }));
  // A copy and not a reference, because the service's list grows while the id is still needed.
  const ReceivedNotification raised = service.received()[0];
  EXPECT_EQ(raised.summary, "st-n: offline");
  EXPECT_EQ(raised.urgency(), 2);
  EXPECT_EQ(raised.expireTimeout, 0);
  EXPECT_TRUE(raised.body.startsWith("Priority: high; since "))
      << raised.body.toStdString();

  ASSERT_TRUE(Acknowledge(*w, "st-n"));
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 2; }));
  // The same notification changes its text: the new message names the id of the old one, so the
  // desktop does not show two for one alarm.
  EXPECT_EQ(service.received()[1].replacesId, raised.id);
  EXPECT_EQ(service.received()[1].body, "Acknowledged by Anna");

  ASSERT_TRUE(Pub("plant/st-n/status", "online"));
  ASSERT_TRUE(WaitFor([&] { return service.closed().size() == 1; }));
  EXPECT_EQ(service.closed()[0], raised.id);

  // Returned before anyone answered: the notification stays until the
  // acknowledgement makes it normal.
  ASSERT_TRUE(Pub("plant/st-n/status", "offline"));
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 3; }));
  const uint again = service.received()[2].id;
  ASSERT_TRUE(Pub("plant/st-n/status", "online"));
  ASSERT_TRUE(WaitFor(
      [&] { return StateOf(*w, "st-n") == "returned, not acknowledged"; }));
  // The count is still 1, from the first alarm: being back online does not close the second one's
  // notification while nobody has answered.
  EXPECT_EQ(service.closed().size(), 1u);
  ASSERT_TRUE(Acknowledge(*w, "st-n"));
  ASSERT_TRUE(WaitFor([&] { return service.closed().size() == 2; }));
  EXPECT_EQ(service.closed()[1], again);

  // A lost line whose run then ends by Stop COM (the line idle): its
  // notification goes, the alarm waits in the list for an answer.
  ASSERT_TRUE(Pub("plant/st-n/line", "lost: cable"));
  // From three to four: acknowledging the returned alarm closed its notification without sending
  // another, so the fourth is the lost line.
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 4; }));
  EXPECT_EQ(service.received()[3].summary, "st-n: line lost");
  const uint lost = service.received()[3].id;
  ASSERT_TRUE(Pub("plant/st-n/line", "idle"));
  ASSERT_TRUE(WaitFor([&] { return service.closed().size() == 3; }));
  EXPECT_EQ(service.closed()[2], lost);
  // The line went idle instead of ok, so the notification is withdrawn, but the unanswered alarm
  // is still there to acknowledge.
  EXPECT_EQ(StateOf(*w, "st-n", "line lost"), "returned, not acknowledged");

  // Active when the view ends: closed with it. Never two for one alarm.
  ASSERT_TRUE(Pub("plant/st-n/status", "offline"));
  ASSERT_TRUE(WaitFor([&] { return service.received().size() == 5; }));
  const uint open = service.received()[4].id;
  // Destroys the window while its alarm is active. The service stands outside it and goes on, so
  // it can receive the closing.
  w.reset();
  ASSERT_TRUE(WaitFor([&] { return service.closed().size() == 4; }));
  EXPECT_EQ(service.closed()[3], open);
  // Still five: closing at the end sends no last notification.
  EXPECT_EQ(service.received().size(), 5u);
}

// A grab of the list with an alarm in each state: strong colours, not a
// tint; then the language changed while it runs.
TEST_F(PlantWindowTest, AlarmsAreDrawnToBeSeenAndSpeakTheLanguageChosen) {
  using namespace alarms;
  PublishStation("a-active", "offline", "ok", 0);
  PublishStation("b-acked", "offline", "ok", 0);
  PublishStation("c-back", "online", "ok", 0);
  PublishStation("d-shelved", "offline", "ok", 0);
  auto w = OpenWindow();
  // Three rows for four stations: c-back is online with its line ok and gets its alarm only below.
  ASSERT_TRUE(
      WaitFor([&] { return w->AlarmView()->model()->rowCount() == 3; }));
  ASSERT_TRUE(Acknowledge(*w, "b-acked"));
  w->AlarmView()->selectRow(AlarmRow(*w, "d-shelved", "offline"));
  ASSERT_TRUE(w->DecideSelected(Kind::kShelved));
  ASSERT_TRUE(Pub("plant/c-back/line", "lost: cable"));
  // The lost state has to be seen before the line is ok again; then the alarm has been raised and
  // can be one that returned.
  ASSERT_TRUE(WaitFor([&] {
    return StateOf(*w, "c-back", "line lost") == "active, not acknowledged";
  }));
  ASSERT_TRUE(Pub("plant/c-back/line", "ok"));
  ASSERT_TRUE(WaitFor([&] {
    return StateOf(*w, "c-back", "line lost") == "returned, not acknowledged";
  }));
  // A selected row is painted in the selection's colour, which would hide the ones measured here.
  w->AlarmView()->clearSelection();

  QTableView* v = w->AlarmView();
  // Takes a pixel near the right end of the condition's cell, away from its text. A dy of 0 or
  // more counts down from the top edge and a negative one up from the bottom: 1 is just inside the
  // top edge, 8 well inside the cell, and -1 is the lowest line.
  const auto pixel = [&](const QImage& image, const char* station,
                         const char* condition, int dy) {
    const int row = AlarmRow(*w, station, condition);
    const QRect cell =
        v->visualRect(v->model()->index(row, AlarmList::kCondition));
    const int y = dy >= 0 ? cell.top() + dy : cell.bottom() + dy + 1;
    return image.pixelColor(cell.right() - 2, y);
  };
  const QColor high(0xc8, 0x00, 0x40);
  // Close to the alarm colour (200, 0, 64) and highly saturated. A pale tint of the same hue fails
  // on its green, which must stay below 40.
  const auto strong = [&](QColor c) {
    return std::abs(c.red() - high.red()) < 30 && c.green() < 40 &&
           std::abs(c.blue() - high.blue()) < 30 && c.hsvSaturation() > 200;
  };
  // A lit moment of the blinking, and a dark one.
  ASSERT_TRUE(WaitFor([&] { return w->Alarms()->Lit(); }));
  // Taken right after the wait, with no events processed in between, so the blinking cannot turn
  // over before the picture is made.
  QImage image = v->viewport()->grab().toImage();
  EXPECT_TRUE(strong(pixel(image, "a-active", "offline", 8)));
  EXPECT_TRUE(strong(pixel(image, "b-acked", "offline", 8)));
  // Outlined: its colour at the edge, the ground inside.
  EXPECT_TRUE(strong(pixel(image, "c-back", "line lost", 1)));
  EXPECT_FALSE(strong(pixel(image, "c-back", "line lost", 8)));
  EXPECT_GT(pixel(image, "c-back", "line lost", 8).lightness(), 200);
  // Shelved: no colour at all.
  EXPECT_GT(pixel(image, "d-shelved", "offline", 8).lightness(), 200);
  EXPECT_EQ(StateOf(*w, "d-shelved").left(14), "shelved until ");

  ASSERT_TRUE(WaitFor([&] { return !w->Alarms()->Lit(); }));
  image = v->viewport()->grab().toImage();
  // In its dark half an unanswered alarm is a deep shade of its colour, while the acknowledged one
  // in the same picture does not blink at all.
  const QColor dark = pixel(image, "a-active", "offline", 8);
  EXPECT_LT(dark.lightness(), 80);  // the dark half, never a pale one
  EXPECT_GT(dark.hsvSaturation(), 200);
  EXPECT_TRUE(strong(pixel(image, "b-acked", "offline", 8)));  // steady

  // The station's row shows its alarm too, its lamps on their own ground.
  ASSERT_TRUE(WaitFor([&] { return w->Alarms()->Lit(); }));
  const QModelIndex id =
      w->View()->model()->index(RowOf(*w, "a-active"), PlantTable::kStation);
  const QRect idCell = w->View()->visualRect(id);
  EXPECT_TRUE(strong(w->View()->viewport()->grab().toImage().pixelColor(
      idCell.right() - 2, idCell.center().y())));
  // The lamp has to be recognised by its colours although its row is in alarm, which fails if the
  // alarm's ground is painted under it.
  EXPECT_EQ(LookOf(*w, "a-active", 1), Look::kNotLive);

  // Latvian, chosen in the view while it runs: every text follows and is
  // kept for the next start.
  auto* language = w->findChild<QComboBox*>(QStringLiteral("PlantLanguage"));
  ASSERT_NE(language, nullptr);
  language->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the test
  // emits it itself.
  emit language->activated(0);
  EXPECT_EQ(w->Language(), i18n::lgLatvian);
  EXPECT_EQ(w->windowTitle(), "Releju iekārtas pārskats");
  EXPECT_EQ(v->model()->headerData(AlarmList::kPriority, Qt::Horizontal),
            "Prioritāte");
  // The condition is translated as well, so the row is now looked for under its Latvian name.
  EXPECT_EQ(StateOf(*w, "a-active", "bezsaistē"), "aktīva, nav apstiprināta");
  EXPECT_EQ(AlarmCell(*w, AlarmRow(*w, "a-active", "bezsaistē"),
                      AlarmList::kPriority),
            "augsta");
  EXPECT_EQ(
      w->findChild<QPushButton*>(QStringLiteral("PlantAcknowledge"))->text(),
      "Apstiprināt trauksmi");
  EXPECT_EQ(Cell(*w, "a-active", PlantTable::kStatus).toString(), "bezsaistē");
  EXPECT_EQ(
      w->View()->model()->headerData(PlantTable::kStation, Qt::Horizontal),
      "Stacija");
  EXPECT_EQ(QSettings(settingsFile_, QSettings::IniFormat)
                .value("plant/language")
                .toString(),
            "lv");
  // Inputs read 1 to 16.
  EXPECT_EQ(w->View()->model()->headerData(PlantTable::kFirstLamp + 9,
                                           Qt::Horizontal),
            "10");
  EXPECT_EQ(w->View()->model()->headerData(PlantTable::kFirstLamp + 15,
                                           Qt::Horizontal),
            "16");
}

// No broker in the settings: the view says where to set one.
TEST_F(PlantWindowTest, WithNoBrokerSetTheViewSaysHowToSetOne) {
  {
    QSettings s(settingsFile_, QSettings::IniFormat);
    // Removing a group's name removes the keys under it, so host, port and prefix are gone
    // together.
    s.remove(QStringLiteral("mqtt"));
  }
  PlantOptions o;
  o.settingsFile = settingsFile_;
  PlantWindow w(o);
  w.SetLanguage(i18n::lgEnglish);
  // Shown although it cannot start: isVisible is true only for a widget whose window is shown, so
  // without this the check of the hint would fail.
  w.show();
  EXPECT_FALSE(w.Start());
  EXPECT_EQ(w.Subscriber(), nullptr);
  auto* hint = w.findChild<QLabel*>(QStringLiteral("PlantNoBroker"));
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_FALSE(w.View()->isVisible());
  const QString text = hint->text();
  EXPECT_TRUE(text.contains(settingsFile_)) << text.toStdString();
  EXPECT_TRUE(text.contains("[mqtt]")) << text.toStdString();
  EXPECT_TRUE(text.contains("host=")) << text.toStdString();
  // In the language of the moment.
  w.SetLanguage(i18n::lgRussian);
  // The hint that is already on the screen is translated, without another Start.
  EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Брокер не задан")));
}

// An input's alarm chosen in its station's detail: judged at once, kept in
// the settings, and gone again when set to never.
TEST_F(PlantWindowTest, AnInputsAlarmIsChosenInTheStationsDetail) {
  using namespace alarms;
  PublishStation("st-a", "online", "ok", 0b10);
  auto w = OpenWindow();
  // The input's state must be known before the rule is chosen, since the alarm is expected from
  // the state at hand and not from a later message.
  ASSERT_TRUE(WaitFor([&] {
    return RowOf(*w, "st-a") >= 0 &&
           Cell(*w, "st-a", PlantTable::kFirstLamp + 1,
                PlantTable::kLampStateRole)
                   .toInt() == 1;
  }));
  w->OpenDetail(*w->Model().Find("st-a"));
  PlantDetail* d = w->Detail();
  ASSERT_NE(d, nullptr);
  QComboBox* box = d->AbnormalBox(2);
  // The entries carry numbers: -1 for never, 1 for an alarm when the input is on. They are found
  // by this data below, so their place in the box and their language do not matter.
  EXPECT_EQ(box->currentData().toInt(), -1);  // never, by default
  EXPECT_EQ(box->itemText(1), "Connect.");    // the log's state words
  // Input 2 is on: in alarm when on.
  box->setCurrentIndex(box->findData(1));
  // Emitted by hand, as setting the index does not count as a user's choice. The alarm is read
  // directly afterwards: no message has to come for the rule to take effect.
  emit box->activated(box->currentIndex());
  EXPECT_EQ(StateOf(*w, "st-a", "input 2 (st-a-in2)"),
            "active, not acknowledged");
  EXPECT_EQ(AlarmCell(*w, AlarmRow(*w, "st-a", "input 2 (st-a-in2)"),
                      AlarmList::kPriority),
            "medium");
  EXPECT_EQ(QSettings(settingsFile_, QSettings::IniFormat)
                .value("plant/abnormalWhenOn")
                .toStringList(),
            QStringList{"st-a/2"});
  // A view started now has the same rule.
  auto later = OpenWindow();
  ASSERT_TRUE(WaitFor([&] {
    return StateOf(*later, "st-a", "input 2 (st-a-in2)") ==
           "active, not acknowledged";
  }));

  box->setCurrentIndex(box->findData(-1));
  emit box->activated(box->currentIndex());
  // With the rule gone the alarm leaves the list at once, although nobody acknowledged it and the
  // input is still on.
  EXPECT_EQ(StateOf(*w, "st-a", "input 2 (st-a-in2)"), "(none)");
  EXPECT_TRUE(QSettings(settingsFile_, QSettings::IniFormat)
                  .value("plant/abnormalWhenOn")
                  .toStringList()
                  .isEmpty());
}
