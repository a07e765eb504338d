// The store, the same cases for each engine: each event once by its key,
// history in time order with its filters, gaps from what is held,
// retention in bounded steps, the schema kept across openings.
#include "recorder/store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "recorder/queries.h"
#include "recorder/sqlite_store.h"
#include "tests/recorder/store_fixture.h"

namespace {

using recorder::Batch;
using recorder::Event;
using recorder::HistoryQuery;
using recorder::OpenStore;
using recorder::SeqRange;
using recorder::StateChange;

// Runs the same store cases on SQLite and, where built in, PostgreSQL, then two more on damaged or
// newer SQLite files. StoreTest opens a database of its own for each case; the cases write a Batch
// of events, states or progress and read it back through the store's queries or the CSV and text
// writers. Event times are small offsets from one fixed moment, so that expected orders and time
// limits can be read off the numbers.
constexpr std::int64_t kT0 = 1798718400000LL;  // 2026-12-31 12:00 UTC

// Only a change gets an input and a state, both derived from seq: seq 5 gives input 6 and state 1,
// and inputs stay within 1 to 16. Other kinds keep the defaults of Event, which
// EveryFieldComesBackAsWritten expects to read back as 0 and -1.
Event MakeEvent(const std::string& station, const std::string& run,
                std::int64_t seq, std::int64_t timeMs,
                const std::string& kind = "change") {
  Event e;
  e.station = station;
  e.run = run;
  e.seq = seq;
  e.timeMs = timeMs;
  e.utcOffsetSeconds = 7200;
  e.kind = kind;
  if (kind == "change") {
    e.input = int(seq % 16) + 1;
    e.state = int(seq % 2);
  }
  e.language = "lv";
  e.text = station + " line " + std::to_string(seq);
  return e;
}

// Keeps the order in which History hands the events over, so comparing the result with a list
// checks the sorting too.
std::vector<std::string> Keys(recorder::Store& store, HistoryQuery q = {}) {
  std::vector<std::string> keys;
  store.History(q, [&](const Event& e) {
    keys.push_back(e.station + "/" + e.run + ":" + std::to_string(e.seq));
  });
  return keys;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      // A skip in SetUp also keeps the test body from running, so no case meets the null store_
      // left by this early return.
      if (!PostgresInstalled())
        GTEST_SKIP() << "PostgreSQL 15 is not installed (" << kPostgresBin
                     << "): scripts/setup installs postgresql-15";
      server_ = std::make_unique<PostgresServer>(folder_.path());
      ASSERT_TRUE(server_->started()) << server_->output();
      database_ = server_->connection();
    } else {
      database_ = (folder_.path() / "db" / "plant.sqlite").string();
    }
    store_ = OpenStore(database_);
  }

  // Destroyed in reverse order: the store goes before the server it is connected to, and the
  // folder with the database files goes last.
  TempFolder folder_;
  std::unique_ptr<PostgresServer> server_;
  std::string database_;
  std::unique_ptr<recorder::Store> store_;
};

TEST_P(StoreTest, EachEventOnceByItsKey) {
  Batch first;
  first.events = {MakeEvent("a", "r1", 1, kT0 + 10),
                  MakeEvent("a", "r1", 2, kT0 + 20),
                  MakeEvent("b", "r1", 1, kT0 + 15)};
  auto w = store_->Write(first);
  EXPECT_EQ(w.stored, 3u);
  EXPECT_EQ(w.duplicates, 0u);
  EXPECT_EQ(w.newStations, (std::vector<std::string>{"a", "b"}));

  // The same keys again, with other contents: the first stays.
  Batch again;
  // The time differs as well as the text: had this replaced the stored row, a/r1:2 would move
  // behind a/r2:1 in the key order checked below.
  Event changed = MakeEvent("a", "r1", 2, kT0 + 99);
  changed.text = "not the first";
  again.events = {changed, MakeEvent("a", "r2", 1, kT0 + 30),
                  MakeEvent("a", "r2", 1, kT0 + 30)};
  // Two of the three are duplicates for different reasons: a/r1:2 is already in the database,
  // while a/r2:1 comes twice within this batch.
  w = store_->Write(again);
  EXPECT_EQ(w.stored, 1u);
  EXPECT_EQ(w.duplicates, 2u);
  EXPECT_TRUE(w.newStations.empty());

  EXPECT_EQ(Keys(*store_),
            (std::vector<std::string>{"a/r1:1", "b/r1:1", "a/r1:2", "a/r2:1"}));
  std::string text;
  store_->History({}, [&](const Event& e) {
    if (e.run == "r1" && e.seq == 2 && e.station == "a") text = e.text;
  });
  EXPECT_EQ(text, "a line 2");
}

TEST_P(StoreTest, EveryFieldComesBackAsWritten) {
  Event e = MakeEvent("st", "0123456789abcdef", 5, kT0 + 1);
  // A line break, a comma, quotes and Cyrillic letters in one text, to try both the database's
  // encoding and the CSV quoting.
  e.text = "NDP2  Izslegts.  31.12.2026 14:05:09\nЗамкнут., \"quoted\"";
  e.extra = R"({"name":"NDP2"})";
  e.utcOffsetSeconds = -18000;
  Event plain = MakeEvent("st", "0123456789abcdef", 6, kT0 + 2, "runStop");
  Batch b;
  b.events = {e, plain};
  store_->Write(b);
  std::vector<Event> got;
  store_->History({}, [&](const Event& x) { got.push_back(x); });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, e.text);
  EXPECT_EQ(got[0].extra, e.extra);
  EXPECT_EQ(got[0].utcOffsetSeconds, -18000);
  EXPECT_EQ(got[0].input, e.input);
  EXPECT_EQ(got[0].state, e.state);
  EXPECT_EQ(got[0].language, "lv");
  EXPECT_EQ(got[1].kind, "runStop");
  EXPECT_EQ(got[1].input, 0);
  EXPECT_EQ(got[1].state, -1);
  EXPECT_EQ(got[1].extra, "");

  // The CSV names its columns and quotes what needs it.
  std::ostringstream csv;
  recorder::WriteHistory(*store_, {}, recorder::OutputFormat::kCsv, csv);
  const std::string out = csv.str();
  EXPECT_EQ(out.substr(0, out.find("\r\n")),
            "station,run,seq,time,kind,input,state,language,text");
  // The comma in front and the CRLF behind pin this as the last field of its row. The break inside
  // the text stays a bare LF, and the quotes are doubled.
  EXPECT_NE(out.find(",\"NDP2  Izslegts.  31.12.2026 14:05:09\nЗамкнут., "
                     "\"\"quoted\"\"\"\r\n"),
            std::string::npos)
      << out;
}

TEST_P(StoreTest, HistoryFilters) {
  Batch b;
  for (int i = 1; i <= 6; ++i) {
    // The save at i = 3 lies inside the time range used below, so the kind filter has a row to
    // drop there.
    b.events.push_back(MakeEvent(i % 2 ? "odd" : "even", "r", i, kT0 + i * 1000,
                                 i == 3 ? "save" : "change"));
  }
  store_->Write(b);
  HistoryQuery q;
  q.station = "odd";
  EXPECT_EQ(Keys(*store_, q),
            (std::vector<std::string>{"odd/r:1", "odd/r:3", "odd/r:5"}));
  q = {};
  q.fromMs = kT0 + 2000;  // included
  q.toMs = kT0 + 5000;    // excluded
  EXPECT_EQ(Keys(*store_, q),
            (std::vector<std::string>{"even/r:2", "odd/r:3", "even/r:4"}));
  // The time range is still set in q, so this checks that the filters combine.
  q.kind = "change";
  EXPECT_EQ(Keys(*store_, q),
            (std::vector<std::string>{"even/r:2", "even/r:4"}));
  q = {};
  q.station = "nobody";
  EXPECT_TRUE(Keys(*store_, q).empty());
}

TEST_P(StoreTest, GapsFromWhatIsHeld) {
  Batch b;
  for (int seq : {1, 2, 4, 7, 8})
    b.events.push_back(MakeEvent("a", "r", seq, kT0));
  // A station's overflow event: the seqs before it were never sent.
  Event overflow = MakeEvent("b", "r", 10, kT0, "overflow");
  // With seq 10 and 4 lost, seqs 6 to 9 are accounted for. Station b holds 1 to 5, so it has no
  // gap up to its highest, 10.
  overflow.extra = R"({"lost":4})";
  b.events.push_back(overflow);
  for (int seq : {1, 2, 3, 4, 5})
    b.events.push_back(MakeEvent("b", "r", seq, kT0));
  // The last two numbers are contiguous and highest. For a they bound the search to 3 through 8;
  // 4, 7 and 8 are held, which leaves 3 and 5-6.
  b.progress = {{"a", "r", 2, 8}, {"b", "r", 5, 10}};
  store_->Write(b);
  // Only what lies above the given seq is returned, with the neighbours 7 and 8 joined into one
  // range.
  EXPECT_EQ(store_->Held("a", "r", 2), (std::vector<SeqRange>{{4, 4}, {7, 8}}));
  const std::vector<recorder::Gap> gaps = store_->Gaps();
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gaps[0].station, "a");
  EXPECT_EQ(gaps[0].missing, (SeqRange{3, 3}));
  EXPECT_EQ(gaps[1].missing, (SeqRange{5, 6}));

  std::ostringstream text;
  recorder::WriteGaps(*store_, recorder::OutputFormat::kText, i18n::lgEnglish,
                      text);
  EXPECT_EQ(text.str(), "a  r  3\na  r  5-6\n");

  // Progress never goes back.
  Batch older;
  // Both numbers are below the stored 2 and 8, and neither may be lowered.
  older.progress = {{"a", "r", 1, 3}};
  store_->Write(older);
  // Without this flag the test would pass if OpenRuns left station a out.
  bool found = false;
  for (const auto& r : store_->OpenRuns()) {
    if (r.station == "a") {
      EXPECT_EQ(r.contiguous, 2);
      EXPECT_EQ(r.highest, 8);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_P(StoreTest, RetentionDeletesInBoundedSteps) {
  Batch b;
  for (int i = 1; i <= 250; ++i)
    b.events.push_back(MakeEvent("a", "r", i, kT0 + i));
  // Later than the limit of kT0 + 5000 used below, as is the last state: these rows have to
  // survive.
  for (int i = 251; i <= 260; ++i)
    b.events.push_back(MakeEvent("a", "r", i, kT0 + 10'000 + i));
  for (int i = 0; i < 30; ++i)
    b.states.push_back({"a", "status", kT0 + i, i % 2 ? "online" : "offline"});
  b.states.push_back({"a", "status", kT0 + 20'000, "online"});
  store_->Write(b);
  std::size_t total = 0;
  int steps = 0;
  // Each call deletes at most 100 rows and returns how many, so the caller repeats it until 0.
  // Events and states count together: 250 and 30 make 280, which takes at least three steps. The
  // bound on steps ends the loop if the count never reaches 0.
  for (std::size_t n; (n = store_->DeleteOlderThan(kT0 + 5000, 100)) > 0;) {
    EXPECT_LE(n, 100u);
    total += n;
    ++steps;
    ASSERT_LT(steps, 20);
  }
  EXPECT_EQ(total, 250u + 30u);
  EXPECT_GE(steps, 3);
  EXPECT_EQ(Keys(*store_).size(), 10u);
  std::size_t states = 0;
  store_->StateHistory({}, [&](const StateChange&) { ++states; });
  EXPECT_EQ(states, 1u);
}

TEST_P(StoreTest, ReopenedItKeepsEverythingAndTheLastStates) {
  Batch b;
  b.events = {MakeEvent("a", "r", 1, kT0)};
  b.states = {{"a", "line", kT0, "ok"}, {"a", "line", kT0 + 1, "lost: cable"}};
  store_->Write(b);
  // Closed before it is opened again: assigning directly would open the second store while the
  // first still had the database.
  store_.reset();
  store_ = OpenStore(database_);
  EXPECT_EQ(Keys(*store_).size(), 1u);
  // Two values were written for the same station and name; only the later one is its last state.
  const auto last = store_->LastStates();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].value, "lost: cable");
  recorder::OpenOptions readOnly;
  readOnly.readOnly = true;
  // Opened while store_ still has the database open, so a reader has to work beside the writer.
  auto reader = OpenStore(database_, readOnly);
  EXPECT_EQ(Keys(*reader).size(), 1u);
}

TEST_P(StoreTest, SoeMarksTheFirstChangeOfEachBurstAcrossThePlant) {
  // (station, ms after kT0, kind): two bursts across two stations, a save
  // inside the first (not an input change), one change alone.
  struct Row {
    const char* station;
    std::int64_t at;
    const char* kind;
  };
  const Row rows[] = {{"b", 100, "change"},   {"a", 900, "change"},
                      {"a", 1500, "save"},    {"b", 2800, "change"},
                      {"a", 9000, "change"},  {"b", 9000, "change"},
                      {"a", 20'000, "change"}};
  Batch b;
  std::int64_t seq = 0;
  for (const Row& r : rows)
    b.events.push_back(MakeEvent(r.station, "r", ++seq, kT0 + r.at, r.kind));
  store_->Write(b);
  std::ostringstream csv;
  // Bursts run across stations: a at 900 comes 800 ms after b at 100, and b at 2800 comes 1900 ms
  // after a, so both get 0. The two changes at 9000 tie and both get 1, as does the lone one at
  // 20000. The save gives no row, leaving six.
  recorder::WriteSoe(*store_, kT0, kT0 + 60'000, 2000,
                     recorder::OutputFormat::kCsv, i18n::lgEnglish, csv);
  std::vector<std::string> marks;
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);
  // getline stops at the LF, so the CR of the row's end is still in the line.
  EXPECT_EQ(line, "firstOut,station,run,seq,time,input,state,text\r");
  // Cuts each row at its second comma: the mark and the first comma fill positions 0 and 1, so
  // searching from 2 leaves, for example, 1,b.
  while (std::getline(lines, line))
    marks.push_back(line.substr(0, line.find(',', 2)));
  EXPECT_EQ(marks, (std::vector<std::string>{"1,b", "0,a", "0,b", "1,a", "1,b",
                                             "1,a"}));
  std::ostringstream text;
  recorder::WriteSoe(*store_, kT0, kT0 + 5000, 2000,
                     recorder::OutputFormat::kText, i18n::lgEnglish, text);
  // rfind from position 0 can match only at the very start of the text.
  EXPECT_EQ(text.str().rfind("first-out  ", 0), 0u) << text.str();
}

// Each string is both the value SetUp compares to choose the engine and the suffix of the test's
// name, so it has to be valid in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest,
                         ::testing::Values(std::string("sqlite")
#ifdef RELAY_RECORDER_HAS_POSTGRESQL
                                               ,
                                           std::string("postgresql")
#endif
                                               ),
                         [](const auto& info) { return info.param; });

TEST(SqliteFileTest, ADamagedFileIsToldAsSuch) {
  TempFolder folder;
  const std::string file = (folder.path() / "plant.sqlite").string();
  {
    auto store = OpenStore(file);
    Batch b;
    for (int i = 1; i <= 2000; ++i)
      b.events.push_back(MakeEvent("a", "r", i, kT0));
    store->Write(b);
  }
  EXPECT_EQ(recorder::QuickCheck(file), "");
  EXPECT_TRUE(recorder::LooksLikeSqlite(file));
  {
    // Opening with in and out keeps the file's length instead of truncating it. The random bytes
    // replace its beginning, the SQLite header included, and the fixed seed makes the damage the
    // same in each run.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::mt19937 random(7);
    f.seekp(0);
    for (int i = 0; i < 64 * 1024; ++i) f.put(char(random()));
  }
  EXPECT_FALSE(recorder::LooksLikeSqlite(file));
  EXPECT_NE(recorder::QuickCheck(file), "");
  try {
    OpenStore(file);
    ADD_FAILURE() << "a damaged file opened";
  } catch (const recorder::StoreError& e) {
    // The flag, not the message, is what tells damage from other store errors; the newer schema
    // below throws the same type with it unset.
    EXPECT_TRUE(e.damaged()) << e.what();
  }
}

TEST(SqliteFileTest, ANewerSchemaIsNotTouched) {
  TempFolder folder;
  const std::string file = (folder.path() / "plant.sqlite").string();
  // Creates the schema and closes the file at once, so that the sqlite3 tool can change the
  // version with no store open on it.
  OpenStore(file).reset();
  {
    QProcess sqlite;
    sqlite.start("sqlite3", {QString::fromStdString(file),
                             "UPDATE schema_version SET version=99"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0);
  }
  try {
    OpenStore(file);
    ADD_FAILURE() << "a newer schema opened";
  } catch (const recorder::StoreError& e) {
    EXPECT_FALSE(e.damaged());
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos);
  }
}

}  // namespace
