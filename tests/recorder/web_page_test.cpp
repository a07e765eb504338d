// The page in a real headless Chromium (Debian's chromium and chromedriver,
// driven by Selenium): one browser for all the checks of page_check.py,
// against the service, a real broker and a day of history.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>

#include "mqtt/payloads.h"
#include "plantview/alarm_list.h"
#include "plantview/plant_window.h"
#include "tests/recorder/web_fixture.h"
#include "tests/support/mosquitto_sub.h"

namespace {

// Runs one chain of checks over a single broker, service and temporary folder. Two stations and a
// burst of events are set up first, then a Python script drives the browser against the service's
// page. The test reads what that leaves behind: the script's output, a retained message on the
// broker and a screenshot in the folder. Last, a PlantWindow connects to the same broker and has
// to show the same acknowledgement. Each stage builds on the one before, so a result that later
// lines need is an ASSERT.
class WebPageTest : public WebFixture {};

TEST_F(WebPageTest, ThePlantInChromium) {
  if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
    GTEST_SKIP() << "chromium or chromedriver is not installed "
                    "(Debian: apt-get install chromium chromium-driver); "
                    "the page is not tried in a browser";
  PublishStation(broker_.port(), "north", true, "ok", 0x0001,
                 {"NDP2", "N1IP1", "1-3SP", "CDP2"});
  PublishStation(broker_.port(), "south", false, "idle", 0);

  // A burst this hour: north's NDP2 first, then south's and north's.
  DayOfEvents history;
  QDateTime hour = QDateTime::currentDateTime();
  hour.setTime(QTime(hour.time().hour(), 0, 1));
  // `second` sets both the time and the sequence number, so the numbers run on across the
  // stations: north gets 1 and 3, south gets 2, at 1, 3 and 2 seconds past the hour.
  auto row = [&](const char* station, int second, int input, int state,
                 const std::string& text, bool first) {
    const QDateTime at = hour.addSecs(second);
    history.rows.push_back({station, "r1", second + 1, at.toMSecsSinceEpoch(),
                            mqtt::IsoTime(at).toStdString(), "change", text,
                            input, state, first});
  };
  row("north", 0, 1, 1, "NDP2  Connect.", true);
  row("south", 1, 2, 0, "N1IP1  Disconnect.", false);
  // Put into the page as HTML, this text would run its onerror handler and change the title; shown
  // as text it does neither.
  row("north", 2, 2, 1,
      "<img src=x onerror=\"document.title='pwned'\"><b>bold</b>  Connect.",
      false);
  StartService(&history);
  // south is published last, so the browser starts only once the service lists it.
  ASSERT_TRUE(WaitFor("/api/stations", "south"));

  QProcess check;
  // Merged, so that a failure below prints the script's errors together with its report.
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(QStringLiteral(RECORDER_TEST_PYTHON),
              {QStringLiteral(RECORDER_TEST_SCRIPTS "/page_check.py"),
               QString::fromStdString(service_->Url()), broker_.portText(),
               QStringLiteral("relay-monitor"),
               QString::fromStdString(folder_.path().string())});
  ASSERT_TRUE(check.waitForStarted());
  // The service takes the broker's messages on this thread meanwhile.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return check.state() == QProcess::NotRunning; }, 180000));
  const std::string out = check.readAll().toStdString();
  ASSERT_EQ(check.exitCode(), 0) << out;
  // The exit status alone does not tell which checks ran; this summary must match the script's
  // wording exactly.
  EXPECT_NE(out.find("checked: live table, markup stays text, station day, "
                     "first-out, languages, acknowledged, phone width"),
            std::string::npos)
      << out;

  // The acknowledgement is the broker's retained state: every plant view
  // shows it.
  MosquittoSub sub(broker_.port(), "relay-monitor/south/alarm/offline");
  // Stops the test here if nothing came, since the next statement takes element 0.
  ASSERT_TRUE(sub.WaitForCount("relay-monitor/south/alarm/offline", 1));
  const QJsonObject ack =
      QJsonDocument::fromJson(
          sub.On("relay-monitor/south/alarm/offline")[0].payload)
          .object();
  EXPECT_EQ(ack[u"state"].toString(), u"acknowledged");
  EXPECT_EQ(ack[u"who"].toString(), u"anna");
  EXPECT_EQ(ack[u"note"].toString(), u"crew on the way");

  // A plant view started now shows it acknowledged, and by whom.
  const QString settings =
      QString::fromStdString((folder_.path() / "plant.ini").string());
  {
    // The block ends the life of `s`, and QSettings writes its pending values when destroyed,
    // before the window is given the file.
    QSettings s(settings, QSettings::IniFormat);
    s.setValue(QStringLiteral("mqtt/host"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("mqtt/port"), broker_.port());
  }
  PlantOptions options;
  options.settingsFile = settings;
  PlantWindow view(options);
  view.SetLanguage(i18n::lgEnglish);
  view.show();
  ASSERT_TRUE(view.Start());
  auto cell = [&](int row, int column) {
    return view.AlarmView()->model()->index(row, column).data().toString();
  };
  // Searched anew at each poll, because the list fills as messages arrive. Callers test for -1
  // before they read a cell.
  auto southRow = [&] {
    for (int r = 0; r < view.AlarmView()->model()->rowCount(); ++r)
      if (cell(r, AlarmList::kStation) == u"south") return r;
    return -1;
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const int r = southRow();
        return r >= 0 &&
               cell(r, AlarmList::kState) == u"active, acknowledged" &&
               cell(r, AlarmList::kWho) == u"anna";
      },
      kWebWaitMs))
      << (southRow() < 0
              ? std::string("no alarm of south")
              : cell(southRow(), AlarmList::kState).toStdString() + " / " +
                    cell(southRow(), AlarmList::kWho).toStdString());

  const QImage phone(
      QString::fromStdString((folder_.path() / "phone.png").string()));
  // A missing or unreadable screenshot gives a null image of width 0, so it fails here too.
  EXPECT_EQ(phone.width(), 360);
}

}  // namespace
