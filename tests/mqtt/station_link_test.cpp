// A real station, fed through a real pseudo-terminal as its device, published
// to a real broker: what a subscriber sees for what the log wrote.
#include "publish/station_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>

#include "publish/station_publishing.h"
#include "station/station.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/pty_pair.h"

namespace {

const QByteArray kBase = "relay-monitor/st-1/";

// Runs this thread's events (the station's, the publishing's) and reads
// the subscriber until `done`.
bool Until(MosquittoSub& sub, const std::function<bool()>& done,
           int ms = 20000) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sub.Poll();
  }
  return true;
}

TEST(StationLinkTest, WhatTheLogWritesReachesTheSubscriber) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  MosquittoSub sub(broker.port(), "relay-monitor/#");
  station::StationOptions options;
  options.logDirectory = folder.path() / "logs";
  station::Station station(std::move(options));
  StationPublishing publishing(station, ConfigFor(broker.port()),
                               QuickOptions());
  std::vector<mqtt::BrokerStatus> statuses;
  QObject::connect(&publishing, &StationPublishing::statusChanged,
                   [&](const mqtt::BrokerStatus& s) { statuses.push_back(s); });
  ASSERT_TRUE(publishing.Start().empty());

  PtyPair pty;
  StationSettings settings = DesignerSettings();
  settings.port = QString::fromStdString(pty.SlavePath());
  settings.language = i18n::lgEnglish;
  settings.relayNames[2] = QStringLiteral("quote \" back \\ tab \t");
  station.SetSettings(settings);
  station.StartCom();
  // Control starts with every input in state 0, then input 3 goes to 1.
  pty.Write({'0', 0xFF, 0xFF});
  ASSERT_TRUE(Until(sub, [&] { return station.Log().Count() >= 20; }));
  pty.Write({'1', 0xFB, 0xFF});
  ASSERT_TRUE(Until(sub, [&] {
    for (const auto& m : sub.On(kBase + "event"))
      if (Json(m.payload)[u"kind"].toString() == u"change") return true;
    return false;
  })) << sub.log();
  station.StopCom();
  // The states and the events travel apart: both are awaited.
  ASSERT_TRUE(Until(sub, [&] {
    bool stopped = false;
    for (const auto& m : sub.On(kBase + "event"))
      stopped |= Json(m.payload)[u"kind"].toString() == u"runStop";
    return stopped && !sub.On(kBase + "line").empty() &&
           sub.On(kBase + "line").back().payload == "idle";
  }));

  std::vector<QJsonObject> events;
  for (const auto& m : sub.On(kBase + "event"))
    events.push_back(Json(m.payload));
  std::vector<QString> kinds;
  for (const QJsonObject& e : events) kinds.push_back(e[u"kind"].toString());
  ASSERT_EQ(kinds.size(), 5u);
  EXPECT_EQ(kinds[0], u"runStart");
  EXPECT_EQ(kinds[1], u"controlStart");
  EXPECT_EQ(kinds[2], u"change");
  // The run's lines are saved before the run's end is told.
  EXPECT_EQ(kinds[3], u"save");
  EXPECT_EQ(kinds[4], u"runStop");
  // Each event holds the log lines written for it, exactly; the save and
  // the stop, which write none, say what they did.
  std::string log;
  for (std::size_t i = 0; i < station.Log().Count(); ++i)
    log += std::string(station.Log().Line(i)) + "\n";
  std::string published;
  for (const QJsonObject& e : events) {
    EXPECT_FALSE(e[u"text"].toString().isEmpty())
        << e[u"kind"].toString().toStdString();
    const QString kind = e[u"kind"].toString();
    if (kind != u"save" && kind != u"runStop")
      published += e[u"text"].toString().toStdString() + "\n";
  }
  EXPECT_EQ(published, log);
  const std::string file = events[3][u"file"].toString().toStdString();
  EXPECT_EQ(events[3][u"lines"].toInt(), int(station.Log().Count()));
  EXPECT_EQ(
      events[3][u"text"].toString().toStdString(),
      "Saved " + std::to_string(station.Log().Count()) + " lines to " + file);
  EXPECT_EQ(events[4][u"text"].toString(), u"Monitoring stopped");
  EXPECT_EQ(events[2][u"input"].toInt(), 3);
  EXPECT_EQ(events[2][u"state"].toInt(), 1);
  EXPECT_EQ(events[2][u"name"].toString(), u"quote \" back \\ tab \t");
  EXPECT_EQ(events[1][u"states"].toArray().size(), 16);
  // The retained states: the inputs as the last report left them.
  const auto input3 = sub.On(kBase + "input/3");
  ASSERT_FALSE(input3.empty());
  EXPECT_EQ(Json(input3.back().payload)[u"state"].toInt(), 1);
  EXPECT_EQ(Json(sub.On(kBase + "input/4").back().payload)[u"state"].toInt(-1),
            0);
  ASSERT_TRUE(Until(sub, [&] {
    return !statuses.empty() &&
           statuses.back().state == mqtt::BrokerStatus::kConnected;
  }));
}

}  // namespace
