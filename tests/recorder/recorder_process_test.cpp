// relay-recorder as a process against a real broker, with stations that
// keep an outbox and answer replay requests: each event once in the
// history, gaps asked for and filled, a recorder killed again and again
// during a flood (and the broker restarted once) losing nothing, a database
// overwritten under the running recorder coming back from the stations,
// and a configuration it cannot use refused with exit status 78.
#include "tests/recorder/recorder_process.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <random>
#include <set>

#include "tests/recorder/outbox_station.h"
#include "tests/recorder/store_fixture.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWaitMs = 60000;

// station/run:seq -> text, from the history's CSV; duplicates counted.
struct Seen {
  std::map<std::string, std::string> texts;
  int rows = 0;
};
Seen Collect(const std::vector<std::vector<std::string>>& rows) {
  Seen seen;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& r = rows[i];
    if (r.size() < 9) continue;
    ++seen.rows;
    seen.texts[r[0] + "/" + r[1] + ":" + r[2]] = r[8];
  }
  return seen;
}

std::map<std::string, std::string> Expected(
    std::initializer_list<const OutboxStation*> stations) {
  std::map<std::string, std::string> all;
  for (const OutboxStation* s : stations) {
    for (const auto& [seq, text] : s->Texts())
      all[s->station() + "/" + s->run() + ":" + std::to_string(seq)] = text;
  }
  return all;
}

// Polls the history until it holds exactly `expected`, each row once.
bool HistoryBecomes(const RecorderProcess& recorder,
                    const std::map<std::string, std::string>& expected,
                    Seen& seen) {
  QDeadlineTimer deadline(kWaitMs);
  do {
    seen = Collect(recorder.History());
    if (seen.texts == expected && seen.rows == int(expected.size()))
      return true;
    QTest::qWait(200);
  } while (!deadline.hasExpired());
  return false;
}

class RecorderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }
  std::string Database() const {
    return (folder_.path() / "state" / "plant.sqlite").string();
  }
  TempFolder folder_;
  MosquittoBroker broker_{folder_.path()};
};

TEST_F(RecorderProcessTest, EachEventOnceAndAGapFilledByTheStation) {
  RecorderProcess recorder(
      WriteRecorderConfig(folder_.path(), broker_.port(), Database(), "rec-a"));
  ASSERT_TRUE(recorder.Start()) << recorder.output();
  OutboxStation station(broker_.port(), "plant", "st-1", "0123456789abcdef");
  ASSERT_TRUE(station.WaitConnected());
  // Known to the database first: a new station is asked for everything.
  station.Event(1);
  Seen seen;
  ASSERT_TRUE(HistoryBecomes(recorder, Expected({&station}), seen))
      << recorder.output();
  const int replays = station.replays();
  station.Event(2);
  station.Event(2);         // delivered twice
  station.Event(3, false);  // lost on the way: only a replay brings it
  station.Event(4);
  station.Event(5);
  EXPECT_TRUE(HistoryBecomes(recorder, Expected({&station}), seen))
      << seen.rows << " rows\n"
      << recorder.output();
  EXPECT_GT(station.replays(), replays);

  std::string gaps;
  EXPECT_EQ(recorder.Query({QStringLiteral("gaps")}, gaps), 0);
  EXPECT_EQ(gaps, "No gaps are open.\n");
  EXPECT_EQ(recorder.Stop(), 0) << recorder.output();
}

TEST_F(RecorderProcessTest, KilledTwentyTimesDuringAFloodItLosesNothing) {
  RecorderProcess recorder(
      WriteRecorderConfig(folder_.path(), broker_.port(), Database(), "rec-k"));
  ASSERT_TRUE(recorder.Start()) << recorder.output();
  OutboxStation a(broker_.port(), "plant", "st-a", "00000000000000aa");
  OutboxStation b(broker_.port(), "plant", "st-b", "00000000000000bb");
  ASSERT_TRUE(a.WaitConnected());
  ASSERT_TRUE(b.WaitConnected());

  std::mt19937 random(31);
  std::int64_t seq = 0;
  // Both stations publish all along; between two kills the recorder runs
  // for a random moment, stored or not.
  auto flood = [&](int events) {
    for (int i = 0; i < events; ++i) {
      ++seq;
      a.Event(seq);
      b.Event(seq);
    }
  };
  for (int kill = 0; kill < 20; ++kill) {
    flood(100);
    QTest::qWait(int(random() % 150));
    recorder.Kill();
    flood(60);  // while it is away: the broker keeps them for its session
    if (kill == 10) {
      broker_.Restart();  // without persistence: the session is lost too
      ASSERT_TRUE(broker_.running()) << broker_.output();
      ASSERT_TRUE(a.WaitConnected());
    }
    ASSERT_TRUE(recorder.Start()) << recorder.output();
  }
  flood(200);
  Seen seen;
  const auto expected = Expected({&a, &b});
  EXPECT_TRUE(HistoryBecomes(recorder, expected, seen))
      << seen.rows << " rows of " << expected.size() << "\n"
      << recorder.output();
}

TEST_F(RecorderProcessTest, ADatabaseOverwrittenWhileRunningComesBack) {
  RecorderProcess recorder(
      WriteRecorderConfig(folder_.path(), broker_.port(), Database(), "rec-d"));
  ASSERT_TRUE(recorder.Start()) << recorder.output();
  OutboxStation station(broker_.port(), "plant", "st-1", "00000000000000dd");
  ASSERT_TRUE(station.WaitConnected());
  for (int seq = 1; seq <= 300; ++seq) station.Event(seq);
  Seen seen;
  ASSERT_TRUE(HistoryBecomes(recorder, Expected({&station}), seen))
      << seen.rows << "\n"
      << recorder.output();

  {
    std::fstream f(Database(), std::ios::in | std::ios::out | std::ios::binary);
    std::mt19937 random(5);
    for (int i = 0; i < 32 * 1024; ++i) f.put(char(random()));
  }
  ASSERT_TRUE(recorder.WaitFor("is damaged")) << recorder.output();
  std::vector<std::filesystem::path> aside;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder_.path() / "state")) {
    if (entry.path().filename().string().find("plant.sqlite.damaged-") == 0 &&
        entry.path().extension() != ".sqlite-wal")
      aside.push_back(entry.path());
  }
  EXPECT_FALSE(aside.empty());
  // Named in the message: the damaged file and where it is kept.
  EXPECT_NE(recorder.output().find(Database()), std::string::npos);
  for (const auto& p : aside)
    EXPECT_NE(recorder.output().find(p.string()), std::string::npos) << p;

  // New events go on, the old ones come back from the station's outbox.
  for (int seq = 301; seq <= 320; ++seq) station.Event(seq);
  EXPECT_TRUE(HistoryBecomes(recorder, Expected({&station}), seen))
      << seen.rows << "\n"
      << recorder.output();
}

TEST_F(RecorderProcessTest, TwoRecordersOnOnePostgresqlStoreEachEventOnce) {
  if (!PostgresInstalled())
    GTEST_SKIP() << "PostgreSQL 15 is not installed (" << kPostgresBin
                 << "): scripts/setup installs postgresql-15";
  PostgresServer server(folder_.path());
  ASSERT_TRUE(server.started()) << server.output();
  RecorderProcess one(WriteRecorderConfig(folder_.path(), broker_.port(),
                                          server.connection(), "rec-one"));
  RecorderProcess two(WriteRecorderConfig(folder_.path(), broker_.port(),
                                          server.connection(), "rec-two"));
  ASSERT_TRUE(one.Start()) << one.output();
  ASSERT_TRUE(two.Start()) << two.output();
  OutboxStation a(broker_.port(), "plant", "st-a", "000000000000aaaa");
  OutboxStation b(broker_.port(), "plant", "st-b", "000000000000bbbb");
  ASSERT_TRUE(a.WaitConnected());
  ASSERT_TRUE(b.WaitConnected());
  for (int seq = 1; seq <= 1500; ++seq) {
    a.Event(seq);
    b.Event(seq);
    // One of the two goes away for a while; the other writes on.
    if (seq == 500) one.Kill();
    if (seq == 1000) {
      ASSERT_TRUE(one.Start()) << one.output();
    }
  }
  Seen seen;
  const auto expected = Expected({&a, &b});
  EXPECT_TRUE(HistoryBecomes(one, expected, seen))
      << seen.rows << " rows of " << expected.size() << "\n"
      << one.output() << two.output();
  EXPECT_EQ(one.Stop(), 0) << one.output();
  EXPECT_EQ(two.Stop(), 0) << two.output();
}

TEST_F(RecorderProcessTest, AConfigurationItCannotUseIsRefused) {
  const auto file = folder_.path() / "bad.ini";
  std::ofstream(file) << "[recorder]\nkeepDays=never\n";
  RecorderProcess recorder(file);
  QProcess p;
  p.start(QStringLiteral(RELAY_RECORDER),
          {QStringLiteral("--config"), QString::fromStdString(file.string())});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 78);
  const std::string err = p.readAllStandardError().toStdString();
  EXPECT_NE(err.find(file.string() + ": recorder/keepDays: "),
            std::string::npos)
      << err;
}

}  // namespace
