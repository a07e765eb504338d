// The Save button and the auto-save timer on a real window, writing real
// files into a temporary log folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "app/platform_text.h"
#include "logview/log_view.h"
#include "tests/support/files.h"
#include "tests/support/small_fs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

ClockText Clock(std::string date, std::string time, int hour, int minute,
                int second) {
  ClockText clock{std::move(date), std::move(time)};
  clock.moment.tm_hour = hour;
  clock.moment.tm_min = minute;
  clock.moment.tm_sec = second;
  return clock;
}

const std::vector<std::string> kLines = {
    "NDP2  aktīvs  21.01.2010 14:05:09", "NDP2  активный  21.01.2010 14:05:09",
    // Wider than the log view: one line of the file all the same.
    std::string(3000, 'w') + " end"};

constexpr const char* kFileName = "21.01.2010.14.05.09.txt";

// A window whose log folder lies in a temporary folder, with a fixed clock
// and an error display that records instead of showing a box.
class SaveWindowTest : public testing::Test {
 protected:
  SaveWindowTest() {
    WindowOptions options;
    options.logDirectory = folder_;
    options.showError = [this](const QString& message) {
      errors_.push_back(message.toStdString());
    };
    options.clock = [this] {
      ++clockReads_;
      return clock_;
    };
    form_ = std::make_unique<TForm1>(options);
    clockReads_ = 0;  // the saves' readings count, not the window's making
  }

  void Append(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) form_->Station().AppendLogLine(line);
    form_->Memo1->LinesAppended();
  }

  TempFolder temp_;  // declared first: the window and mounts go before it
  fs::path folder_ = temp_.path() / "kelmira";
  ClockText clock_ = Clock("21.01.2010", "14:05:09", 14, 5, 9);
  int clockReads_ = 0;
  std::vector<std::string> errors_;
  std::unique_ptr<TForm1> form_;
};

// --- The name ---------------------------------------------------------------

struct NameCase {
  const char* label;
  ClockText clock;
  const char* name;
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.clock.date << " " << c.clock.time;
}

class SaveNameTest : public SaveWindowTest,
                     public testing::WithParamInterface<NameCase> {};

TEST_P(SaveNameTest, TakesDateTextAndTheTwentyFourHourFieldsOfOneReading) {
  clock_ = GetParam().clock;
  form_->Button3->click();
  EXPECT_EQ(FileNames(folder_), std::vector<std::string>{GetParam().name});
  EXPECT_EQ(clockReads_, 1);
  EXPECT_TRUE(errors_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveNameTest,
    testing::Values(
        NameCase{"Dotted", Clock("21.01.2010", "14:05:09", 14, 5, 9),
                 "21.01.2010.14.05.09.txt"},
        NameCase{"Morning", Clock("21.01.2010", "09:05:07", 9, 5, 7),
                 "21.01.2010.09.05.07.txt"},
        NameCase{"TwelveHourPm", Clock("12/31/26", "9:05:07 PM", 21, 5, 7),
                 "12-31-26.21.05.07.txt"},
        NameCase{"TwelveHourAm", Clock("12/31/26", "AM 9:05:07", 9, 5, 7),
                 "12-31-26.09.05.07.txt"}),
    [](const testing::TestParamInfo<NameCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(SaveWindowTest, MissingFolderIsCreatedAtTheFirstSave) {
  Append(kLines);
  form_->Button3->click();
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadFile(folder_ / kFileName), WithCrLf(kLines));
}

// --- Save button and timer tick ---------------------------------------------

enum class Trigger { kSaveButton, kTimerTick };
void PrintTo(Trigger trigger, std::ostream* os) {
  *os << (trigger == Trigger::kSaveButton ? "Save button" : "timer tick");
}

// Every case runs for the Save button and for a tick of the auto-save timer:
// the two do the same.
class SaveTriggerTest : public SaveWindowTest,
                        public testing::WithParamInterface<Trigger> {
 protected:
  void Fire() {
    if (GetParam() == Trigger::kSaveButton) {
      form_->Button3->click();
      return;
    }
    // One real tick: connected after the window's handler, stop() ends the
    // timer once that handler has run.
    QTimer* timer = form_->Station().AutoSaveTimer();
    QSignalSpy ticks(timer, &QTimer::timeout);
    const auto once =
        QObject::connect(timer, &QTimer::timeout, timer, &QTimer::stop);
    timer->start(1);
    EXPECT_TRUE(ticks.count() > 0 || ticks.wait(10000));
    QObject::disconnect(once);
    EXPECT_EQ(ticks.count(), 1);
  }

  int Memo1Lines() const { return form_->Memo1->LineCount(); }
  std::string Memo2Text() const {
    return form_->Memo2->PlainText().toStdString();
  }
};

TEST_P(SaveTriggerTest, TickedWritesTheFileThenEmptiesBothViews) {
  ASSERT_TRUE(form_->CheckBox1->isChecked());
  fs::create_directory(folder_);
  Append(kLines);
  Fire();
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadFile(folder_ / kFileName), WithCrLf(kLines));
  EXPECT_EQ(Memo1Lines(), 0);
  EXPECT_EQ(Memo2Text(), "");  // its "TEST" line too
  EXPECT_FALSE(form_->HasUnsavedLines());
}

TEST_P(SaveTriggerTest, EmptyViewGivesAnEmptyFileAndStillEmptiesTheTrace) {
  fs::create_directory(folder_);
  Fire();
  EXPECT_TRUE(errors_.empty());
  ASSERT_TRUE(fs::exists(folder_ / kFileName));
  EXPECT_EQ(fs::file_size(folder_ / kFileName), 0u);
  EXPECT_EQ(Memo2Text(), "");
}

TEST_P(SaveTriggerTest, ClearedEmptiesNothingAndTheNextSaveWritesAllAgain) {
  form_->CheckBox1->setChecked(false);
  fs::create_directory(folder_);
  Append(kLines);
  Fire();
  Append({"one more"});
  Fire();  // the same second: a second file beside the first
  std::vector<std::string> all = kLines;
  all.push_back("one more");
  EXPECT_TRUE(errors_.empty());
  // Sorted by name: "-" comes before ".".
  EXPECT_EQ(FileNames(folder_),
            (std::vector<std::string>{"21.01.2010.14.05.09-2.txt", kFileName}));
  EXPECT_EQ(ReadFile(folder_ / kFileName), WithCrLf(kLines));
  EXPECT_EQ(ReadFile(folder_ / "21.01.2010.14.05.09-2.txt"), WithCrLf(all));
  EXPECT_EQ(Memo1Lines(), static_cast<int>(all.size()));
  EXPECT_EQ(Memo2Text(), "TEST");
}

TEST_P(SaveTriggerTest, FailedSaveShowsWhyKeepsEveryLineAndIsMadeUpLater) {
  // A file where the folder should be: root cannot pass that either.
  std::ofstream(folder_) << "in the way";
  Append(kLines);
  Fire();
  EXPECT_EQ(errors_, std::vector<std::string>{"Invalid filename."});
  EXPECT_EQ(Memo1Lines(), static_cast<int>(kLines.size()));
  EXPECT_EQ(Memo2Text(), "TEST");
  EXPECT_TRUE(form_->HasUnsavedLines());

  fs::remove(folder_);
  Fire();
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(ReadFile(folder_ / kFileName), WithCrLf(kLines));
  EXPECT_EQ(Memo1Lines(), 0);
  EXPECT_FALSE(form_->HasUnsavedLines());
}

TEST_P(SaveTriggerTest, FullDiskShowsDiskFullAndNoLineLeavesTheView) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(folder_, 64 * 1024); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<std::string> lines(4000, kLines[0]);
  Append(lines);
  Fire();
  EXPECT_EQ(errors_, std::vector<std::string>{"Disk full."});
  EXPECT_EQ(Memo1Lines(), static_cast<int>(lines.size()));
  EXPECT_EQ(Memo2Text(), "TEST");
  EXPECT_TRUE(form_->HasUnsavedLines());
}

INSTANTIATE_TEST_SUITE_P(Triggers, SaveTriggerTest,
                         testing::Values(Trigger::kSaveButton,
                                         Trigger::kTimerTick),
                         [](const testing::TestParamInfo<Trigger>& info) {
                           return info.param == Trigger::kSaveButton
                                      ? std::string("SaveButton")
                                      : std::string("TimerTick");
                         });

}  // namespace
