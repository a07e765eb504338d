// The window with a journal folder in a temporary folder: the chunks' lines
// reach the journal, saves empty it, the close question and the messages
// say what the journal does; and the recovery at start as the operator sees
// it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/error_display.h"
#include "app/journal_start.h"
#include "app/notice_display.h"
#include "i18n/format.h"
#include "i18n/texts.h"
#include "logstore/journal.h"
#include "logview/log_view.h"
#include "station/log_journal.h"
#include "tests/support/small_fs.h"
#include "tests/support/temp_folder.h"
#include "tools/device_reports.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" line ends as they are on disk. A file that does not open reads as
// an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because a directory iterator gives no fixed order. With the error code passed, a folder
// that does not exist gives an empty list instead of an exception.
std::vector<fs::path> Files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(folder, ignored)) {
    files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The window's lines as a save writes them.
std::string SavedBytes(TForm1& form) {
  // Each line, the last one too, ends in "\r\n": lines "one" and "two" give "one\r\ntwo\r\n".
  std::string bytes;
  for (int i = 0; i < form.Memo1->LineCount(); ++i) {
    bytes += form.Memo1->LineText(i).toStdString() + "\r\n";
  }
  return bytes;
}

// The same moment at each call, as texts and as the time fields set below, so the name of a
// recovered file can be written out in the tests.
ClockText Clock() {
  ClockText clock{"21.01.2010", "14:05:09"};
  clock.moment.tm_hour = 14;
  clock.moment.tm_min = 5;
  clock.moment.tm_sec = 9;
  return clock;
}

// The folders, the recorded messages and at most one window for a test. Messages and questions
// land in vectors instead of opening boxes, so no test waits for an operator.
class JournalWindowTest : public testing::Test {
 protected:
  // The window goes before the members its callbacks write to and before the temporary folder its
  // journal lives in.
  ~JournalWindowTest() override { form_.reset(); }

  // Called again, it builds the new window before the assignment destroys the old one, so a test
  // that wants one window at a time resets form_ first.
  void MakeForm(std::uint64_t logMemoryCap = 0) {
    WindowOptions options;
    options.logMemoryCap = logMemoryCap;
    options.logDirectory = logs_;
    options.journalFolder = state_;
    options.showError = showError_;
    options.showNotice = showNotice_;
    // Answers yes at once: the question is recorded and the close goes on.
    options.askToClose = [this](const QString& q, i18n::Language) {
      questions_.push_back(q.toStdString());
      return true;
    };
    options.clock = Clock;
    form_ = std::make_unique<TForm1>(options);
  }
  // Runs the recovery without a window; its outcome is told through the same two recorders the
  // window gets.
  void Recover(i18n::Language language) {
    ShowRecovery(station::RecoverEarlierRuns(state_, logs_, language, Clock()),
                 showNotice_, showError_);
  }
  // Hands the report's bytes straight to the window's receive handler, so no port has to be open.
  void Report(std::uint8_t kind, std::uint16_t bits) {
    const relaysim::Bytes r = relaysim::StatusReport(kind, bits);
    form_->Comm321ReceiveData(r.data(), r.size());
  }
  // Needs a window made with a journal folder: a default one has a null Journal().
  fs::path JournalPath() const {
    return form_->Station().Journal()->Journal().Path();
  }
  // The view has caught up with its store: what it holds, it has shown.
  bool Shown() {
    // Runs the event loop while it waits, which lets the view catch up; false means it did not
    // within the wait's time limit.
    return QTest::qWaitFor([&] {
      return form_->Memo1->Scroller().LineCount() == form_->Memo1->LineCount();
    });
  }

  // Declared before the paths below, which are built from it: members are initialised in the order
  // of declaration.
  TempFolder temp_;
  fs::path state_ = temp_.path() / "state" / "relay-monitor";
  fs::path logs_ = temp_.path() / "kelmira";
  std::vector<std::string> errors_;
  std::vector<std::string> notices_;
  std::vector<std::string> questions_;
  ErrorDisplay showError_ = [this](const QString& m) {
    errors_.push_back(m.toStdString());
  };
  NoticeDisplay showNotice_ = [this](const QString& m) {
    notices_.push_back(m.toStdString());
  };
  std::unique_ptr<TForm1> form_;
};

TEST_F(JournalWindowTest, AWindowOfDefaultOptionsKeepsNoJournal) {
  TForm1 form;
  EXPECT_EQ(form.Station().Journal(), nullptr);
}

TEST_F(JournalWindowTest, LinesAreInTheJournalBeforeTheViewShowsThem) {
  MakeForm();
  // Whenever the view has caught up with its store, the journal holds every
  // line it shows.
  for (std::uint16_t bits : {0x00FF, 0x0001, 0x0003, 0x0000}) {
    // The first report is of kind '0', the three after it of kind '1'.
    Report(bits == 0x00FF ? '0' : '1', bits);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(ReadFile(JournalPath()), SavedBytes(*form_));
  }
  // Guards the comparisons above against passing on a view with next to no lines.
  ASSERT_GT(form_->Memo1->LineCount(), 4);
  // The lines are synced within the second, on the journal's own thread.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return form_->Station().Journal()->Journal().BackgroundSyncs() > 0;
      },
      3000));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(JournalWindowTest, ASaveEmptiesTheJournalWhetherOrNotTheViewIsEmptied) {
  for (bool emptied : {true, false}) {
    // Runs for each state of the check box, with a fresh window.
    MakeForm();
    form_->CheckBox1->setChecked(emptied);
    Report('0', 0x00FF);
    form_->Button3->click();
    EXPECT_EQ(ReadFile(JournalPath()), "") << emptied;
    Report('2', 0x0000);
    ASSERT_TRUE(Shown());
    const std::string after = ReadFile(JournalPath());
    // Checked on its own, because every text ends with the empty string and the next check would
    // then pass for an empty journal.
    EXPECT_NE(after, "");
    // With the box cleared the view still holds the lines from before the save, so the journal
    // matches just the tail of the view.
    EXPECT_TRUE(SavedBytes(*form_).ends_with(after)) << emptied;
    form_.reset();
    // The clock stands still, so the next pass must not meet a file of the same date and time.
    fs::remove_all(logs_);
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(JournalWindowTest, CloseWithoutSavingKeepsTheLinesAndTheQuestionSaysSo) {
  MakeForm();
  form_->RadioButton3->click();
  // The temporary stream closes at the end of the statement; the plain file left at this path
  // makes the save at close fail.
  std::ofstream(logs_) << "a file where the log folder should be";
  Report('0', 0x00FF);
  // Text and path are taken now, because both are read through the window, which is gone by the
  // last check.
  const std::string shown = SavedBytes(*form_);
  const fs::path journal = JournalPath();
  form_->show();
  form_->close();
  EXPECT_FALSE(form_->isVisible());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0],
            i18n::FormatText(i18n::CloseUnsavedQuestion[i18n::lgEnglish],
                             {"Invalid filename."}) +
                "\n" +
                std::string(i18n::CloseKeepsJournalNote[i18n::lgEnglish]));
  form_.reset();
  EXPECT_EQ(ReadFile(journal), shown);
}

TEST_F(JournalWindowTest, ReadOnlyStateFolderLetsTheRunGoOnAndSaysSoOnce) {
  SmallFilesystem disk;
  fs::create_directories(state_.parent_path());
  // A text from Mount is the reason it failed; the test is then skipped, not failed.
  if (std::string why = disk.Mount(state_, 1 << 20, true); !why.empty()) {
    GTEST_SKIP() << why;
  }
  MakeForm();
  form_->RadioButton2->click();
  // Five reports, a save and one more report, yet a single message is expected below.
  for (int i = 0; i < 5; ++i) Report('1', static_cast<std::uint16_t>(i));
  form_->Button3->click();  // tried again at the save: fails again, silently
  Report('1', 0x0001);
  // Told from the event loop: whatever was queued has been shown after this.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !errors_.empty(); }, 1000));
  QCoreApplication::processEvents();
  EXPECT_EQ(errors_,
            std::vector<std::string>{
                i18n::FormatText(
                    i18n::JournalFailedFormat[i18n::lgRussian],
                    {std::string(i18n::ReadOnlyReason[i18n::lgRussian])}) +
                "."});
  EXPECT_EQ(Files(logs_).size(), 1u);  // the run and its saves go on
  EXPECT_GT(form_->Memo1->LineCount(), 0);
  // Without a journal the question promises nothing.
  form_->show();
  form_->CheckBox1->setChecked(false);
  // The folder has to go first: a file cannot be created at a path where a folder stands.
  fs::remove_all(logs_);
  std::ofstream(logs_) << "blocked";
  form_->close();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].find(i18n::CloseKeepsJournalNote[i18n::lgRussian]),
            std::string::npos);
}

// --- Recovery at start, as the operator sees it ------------------------------

TEST_F(JournalWindowTest, RecoveryTellsHowManyLinesWentIntoWhichFile) {
  {
    // The block ends this journal object before the recovery reads the folder, as if an earlier
    // run had left two lines there.
    logstore::Journal journal(state_);
    journal.Add("one");
    journal.Add("two");
    journal.SaveFailed();
  }
  Recover(i18n::lgLatvian);
  const fs::path file = logs_ / "21.01.2010.14.05.09.txt";
  EXPECT_EQ(ReadFile(file), "one\r\ntwo\r\n");
  // The count "2" is the two lines added above, and the file name is the clock's date and time
  // with dots for the colons.
  EXPECT_EQ(notices_,
            std::vector<std::string>{
                i18n::FormatText(i18n::RecoveredLinesFormat[i18n::lgLatvian],
                                 {"2", file.string()}) +
                "."});
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(Files(state_).empty());
}

TEST_F(JournalWindowTest, RecoveryIntoABlockedFolderSaysWhyAndKeepsTheJournal) {
  {
    logstore::Journal journal(state_);
    journal.Add("one");
    journal.SaveFailed();
  }
  std::ofstream(logs_) << "a file where the log folder should be";
  Recover(i18n::lgEnglish);
  EXPECT_EQ(errors_,
            std::vector<std::string>{
                i18n::FormatText(i18n::RecoveryFailedFormat[i18n::lgEnglish],
                                 {"Invalid filename"}) +
                "."});
  EXPECT_TRUE(notices_.empty());
  // The journal's file is still there, which lets the second recovery below succeed once the
  // blocking file is removed.
  EXPECT_EQ(Files(state_).size(), 1u);

  fs::remove(logs_);
  errors_.clear();
  Recover(i18n::lgEnglish);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(ReadFile(logs_ / "21.01.2010.14.05.09.txt"), "one\r\n");
}

// A flood past the memory cap with the check box cleared: the saves write
// the whole view, then its oldest lines leave it, and the view shows the
// store as it is now.
TEST_F(JournalWindowTest, LinesThatLeaveTheStoreLeaveTheViewToo) {
  MakeForm(2 << 20);
  form_->CheckBox1->setChecked(false);
  form_->show();
  std::size_t shown = 0;
  for (int d = 0; d < 300; ++d) {
    std::vector<relaysim::MemoryCell> cells(200);
    for (int i = 0; i < 200; ++i) {
      // Days stay within 1 to 28, so each date exists in its month. The last dump, d = 299, gets
      // day 20 of month 11; its last cell, i = 199, gets 3:19.
      cells[static_cast<std::size_t>(i)].day = 1 + d % 28;
      cells[static_cast<std::size_t>(i)].month = 1 + d / 28 % 12;
      cells[static_cast<std::size_t>(i)].minute = i % 60;
      cells[static_cast<std::size_t>(i)].hour = i / 60;
    }
    const relaysim::Bytes dump = relaysim::MemoryDumpReport(cells);
    const std::size_t before = form_->Station().Log().Count();
    form_->Comm321ReceiveData(dump.data(), dump.size());
    const std::size_t after = form_->Station().Log().Count();
    // A dump after which the store holds fewer lines than before counts as 0, so the sum can fall
    // short of the lines added but not exceed them.
    shown += after > before ? after - before : 0;
  }
  ASSERT_TRUE(Shown());
  const logstore::LogLines& store = form_->Station().Log();
  EXPECT_LT(store.Count(), shown);
  EXPECT_EQ(form_->Memo1->LineCount(), static_cast<int>(store.Count()));
  // The bound is 4 MiB, twice the cap of 2 MiB given to the window.
  EXPECT_LE(store.BytesReserved(), std::size_t{4} << 20);
  EXPECT_GE(Files(logs_).size(), 2u);
  // The text after << is evaluated just on failure, when the vector has a first element.
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

}  // namespace
