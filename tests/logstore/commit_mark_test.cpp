// What a start makes of what a save or a recovery left on disk when it
// died: its commit mark, its file under a temporary or a final name, on
// real files, on every platform.
#include "logstore/commit_mark.h"

#include "logstore/atomic_save.h"
#include "logstore/new_file.h"
#include "tests/logstore/journal_fixture.h"

namespace journal_test {
namespace {

using logstore::CommitMark;
using logstore::MarkPathOf;

const std::vector<std::string> kSaved = {"saved 1", "saved 2"};
const std::vector<std::string> kLater = {"later 1"};
constexpr const char* kTemporary = ".saving-7-0123456789abcdef.tmp";
constexpr const char* kEarlierName = "21.01.2010.10.00.00.txt";
constexpr const char* kNow = "21.01.2010.14.05.09.txt";

enum class Mark { kNone, kValid, kStale, kTorn };
enum class File { kNone, kTemporary, kNamed };

struct LeftCase {
  const char* label;
  Mark mark;
  File file;
  // What the log folder holds after the start: name, bytes.
  std::vector<std::pair<std::string, std::string>> logs;
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.label; }

class LeftOverTest : public JournalTest,
                     public testing::WithParamInterface<LeftCase> {};

TEST_P(LeftOverTest, EachLineEndsInExactlyOneFile) {
  const LeftCase& c = GetParam();
  fs::create_directories(state_);
  fs::create_directories(logs_);
  const fs::path journal = state_ / "journal-7-0123456789abcdef.log";
  const std::string saved = WithCrLf(kSaved);
  WriteFile(journal, saved + WithCrLf(kLater));
  const fs::path temporary = fs::absolute(logs_) / kTemporary;
  if (c.file == File::kTemporary) WriteFile(temporary, saved);
  if (c.file == File::kNamed) WriteFile(logs_ / kEarlierName, saved);
  if (c.mark != Mark::kNone) {
    const std::uint64_t sum = c.mark == Mark::kStale
                                  ? logstore::Checksum("other lines\r\n")
                                  : logstore::Checksum(saved);
    CommitMark(MarkPathOf(journal), saved.size(), sum)
        .Record(temporary, kEarlierName);
  }
  if (c.mark == Mark::kTorn) {
    const std::string whole = ReadFile(MarkPathOf(journal));
    WriteFile(MarkPathOf(journal), whole.substr(0, whole.size() - 3));
  }
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "");
  std::vector<std::pair<std::string, std::string>> logs;
  for (const std::string& name : FileNames(logs_)) {
    logs.emplace_back(name, ReadFile(logs_ / name));
  }
  EXPECT_EQ(logs, c.logs);
  EXPECT_EQ(FileNames(state_), std::vector<std::string>{});
  EXPECT_TRUE(Recover().empty());
}

const std::string kAll = WithCrLf(kSaved) + WithCrLf(kLater);

INSTANTIATE_TEST_SUITE_P(
    States, LeftOverTest,
    testing::Values(
        // Died after the mark, before the name: the file is finished under
        // the name of its save, and only the later lines are recovered.
        LeftCase{"FileUnderItsTemporaryName",
                 Mark::kValid,
                 File::kTemporary,
                 {{kEarlierName, WithCrLf(kSaved)}, {kNow, WithCrLf(kLater)}}},
        // Died after the name, before the journal was emptied.
        LeftCase{"FileUnderItsName",
                 Mark::kValid,
                 File::kNamed,
                 {{kEarlierName, WithCrLf(kSaved)}, {kNow, WithCrLf(kLater)}}},
        // Died before the mark: the temporary file goes, the journal has
        // every line.
        LeftCase{"TemporaryFileWithoutAMark",
                 Mark::kNone,
                 File::kTemporary,
                 {{kNow, kAll}}},
        // A mark of what the journal held before a save emptied it.
        LeftCase{"MarkOfAnEarlierJournal",
                 Mark::kStale,
                 File::kNone,
                 {{kNow, kAll}}},
        // Died while the mark was written: no mark, so no save counted.
        LeftCase{"TornMark", Mark::kTorn, File::kTemporary, {{kNow, kAll}}}),
    [](const testing::TestParamInfo<LeftCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(JournalTest, ATakenNameOfTheFinishedSaveGetsTheNextCopy) {
  fs::create_directories(state_);
  fs::create_directories(logs_);
  const fs::path journal = state_ / "journal-7-0123456789abcdef.log";
  WriteFile(journal, WithCrLf(kSaved));
  WriteFile(logs_ / kEarlierName, "an operator's file\r\n");
  const fs::path temporary = fs::absolute(logs_) / kTemporary;
  WriteFile(temporary, WithCrLf(kSaved));
  CommitMark(MarkPathOf(journal), WithCrLf(kSaved).size(),
             logstore::Checksum(WithCrLf(kSaved)))
      .Record(temporary, kEarlierName);
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].finished,
            fs::absolute(logs_) / "21.01.2010.10.00.00-2.txt");
  EXPECT_EQ(results[0].finishedLines, 2u);
  EXPECT_TRUE(results[0].file.empty());
  EXPECT_EQ(ReadFile(logs_ / kEarlierName), "an operator's file\r\n");
  EXPECT_EQ(ReadFile(results[0].finished), WithCrLf(kSaved));
}

TEST_F(JournalTest, AMarkWhoseJournalIsGoneIsRemovedAndItsFileKept) {
  fs::create_directories(state_);
  fs::create_directories(logs_);
  const fs::path journal = state_ / "journal-7-0123456789abcdef.log";
  CommitMark(MarkPathOf(journal), 9, 0)
      .Record(fs::absolute(logs_) / kTemporary, kEarlierName);
  WriteFile(logs_ / kEarlierName, WithCrLf(kSaved));
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(state_), std::vector<std::string>{});
  EXPECT_EQ(FileNames(logs_), std::vector<std::string>{kEarlierName});
}

TEST_F(JournalTest, ASaveUnderWayInARunningMonitorIsLeftAlone) {
  fs::create_directories(logs_);
  logstore::NewFile running;
  const fs::path temporary = logs_ / kTemporary;
  ASSERT_TRUE(running.Create(temporary));
  ASSERT_TRUE(running.Lock());
  running.Write("a\r\n", 3);
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(logs_), std::vector<std::string>{kTemporary});
  running.Close();
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(logs_), std::vector<std::string>{});
}

TEST_F(JournalTest, ASaveMarksItsFileBeforeTheNameAndTheJournalRemovesTheMark) {
  Journal journal(state_);
  AddChunk(journal, kSaved);
  journal.Add(kLater[0]);  // gathered only: written and covered by the mark
  const CommitMark mark = journal.MarkForSave();
  ASSERT_FALSE(mark.Empty());
  EXPECT_EQ(mark.File(), MarkPathOf(journal.Path()));
  logstore::LogLines store;
  for (const auto& line : kSaved) store.Append(line);
  store.Append(kLater[0]);
  const fs::path saved =
      logstore::SaveLogFile(logs_, date_, moment_, store, mark);
  const auto record = logstore::ReadMark(mark.File());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->covers, kAll.size());
  EXPECT_EQ(record->checksum, logstore::Checksum(kAll));
  EXPECT_EQ(record->name, kNow);
  EXPECT_TRUE(
      logstore::IsSaveTemporaryName(record->temporary.filename().string()));
  EXPECT_EQ(record->temporary.parent_path(), saved.parent_path());
  EXPECT_EQ(FileNames(logs_), std::vector<std::string>{kNow});
  EXPECT_EQ(ReadFile(saved), kAll);
  journal.Saved();
  EXPECT_FALSE(fs::exists(mark.File()));
  EXPECT_EQ(ReadFile(journal.Path()), "");
}

}  // namespace
}  // namespace journal_test
