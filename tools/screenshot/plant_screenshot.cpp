// Renders the plant view to a PNG for the README: a few stations in every
// state (online with its line up, idle, lost, offline by its last will, not
// heard from fully yet) and alarms in each state: active and not
// acknowledged, acknowledged by name, returned but not acknowledged,
// shelved. The messages are the ones stations publish, handed to the view
// as the broker would.
// Usage: plant-screenshot OUT.png
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "plant/alarm_book.h"
#include "plant/plant_subscriber.h"
#include "plantview/plant_table.h"
#include "plantview/plant_window.h"
#include "timeline/civil_time.h"

namespace {

using Batch = std::vector<plant::ReceivedMessage>;

const char* const kNames[16] = {
    "NDP2", "N1IP1", "1-3SP", "CDP2",          "5SP",  "2-4SP", "COS", "6 SP",
    "KI",   "NOS",   "CVOSM", "1P2 - 11-13SP", "NKPM", "2P2",   "OK",  "3P2"};

void Add(Batch& b, const QByteArray& id, const char* kind,
         const QByteArray& payload, bool retained = false) {
  plant::ReceivedMessage m;
  m.topic = "relay-monitor/" + id + '/' + kind;
  m.payload = payload;
  m.retained = retained;
  b.push_back(m);
}

void Station(Batch& b, const QByteArray& id, const char* status,
             const char* line, std::uint16_t on, std::uint16_t known) {
  if (status) Add(b, id, "status", status);
  if (line) Add(b, id, "line", line);
  for (int i = 0; i < 16; ++i) {
    if (!(known & (1u << i))) continue;
    Add(b, id, ("input/" + std::to_string(i + 1)).c_str(),
        R"({"state":)" + QByteArray::number((on >> i) & 1) + R"(,"name":")" +
            kNames[i] + R"("})");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: plant-screenshot OUT.png\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  timeline::Seconds now = timeline::SecondsOf(2026, 12, 31, 14, 5, 9);
  PlantOptions options;
  options.now = [&now] { return now; };
  PlantWindow window(options);
  window.SetLanguage(i18n::lgEnglish);
  window.resize(1640, 560);
  // Input 3 of every station is abnormal when off.
  plant::AlarmRules rules;
  rules.abnormal.insert(QStringLiteral("*/3"), 0);
  window.Alarms()->SetRules(rules);

  Batch start;
  Station(start, "press-hall-1", "online", "ok", 0b1011011101101111, 0xffff);
  Station(start, "press-hall-2", "online", "ok", 0b1111111101111011, 0xffff);
  Station(start, "boiler-house", "online", "lost: the adapter is gone",
          0b0000111100001111, 0xffff);
  Station(start, "pump-station", "offline", "ok", 0b1100110011001100, 0xffff);
  Station(start, "substation-4", "online", "idle", 0, 0);
  Station(start, "warehouse", nullptr, nullptr, 0b101, 0b111);
  Station(start, "gate-north", "online", "ok", 0b1111111111111101, 0xffff);
  // What the broker held when the view started.
  for (plant::ReceivedMessage& m : start) m.retained = true;
  window.Take(start);
  // A minute later: the boiler house's line is lost, the gate's is lost
  // and back; an operator acknowledged the pump station and shelved the
  // press hall's input alarm.
  now += 60;
  Batch change;
  Add(change, "boiler-house", "line", "ok");
  window.Take(change);
  now += 60;
  change.clear();
  Add(change, "boiler-house", "line", "lost: the adapter is gone");
  Add(change, "gate-north", "line", "lost: cable");
  window.Take(change);
  now += 20;
  change.clear();
  Add(change, "gate-north", "line", "ok");
  window.Take(change);
  const auto decide = [&](const char* station, plant::Condition condition,
                          mqtt::AlarmDecision::Kind kind, int minutes) {
    const auto alarm =
        window.Alarms()->Book().Find(QString::fromUtf8(station), condition);
    if (alarm) {
      window.Alarms()->Decide({*alarm}, kind, QStringLiteral("J. Bērziņš"),
                              QStringLiteral("crew informed"), minutes);
    }
  };
  decide("pump-station", {plant::ConditionKind::kOffline},
         mqtt::AlarmDecision::Kind::kAcknowledged, 0);
  decide("press-hall-2", {plant::ConditionKind::kInput, 3},
         mqtt::AlarmDecision::Kind::kShelved, 120);

  window.show();
  QEventLoop settle;
  QTimer::singleShot(200, &settle, &QEventLoop::quit);
  settle.exec();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
