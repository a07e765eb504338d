// A run whose line goes away and comes back, end to end: the real window on
// the offscreen platform, the real serial component, real pseudo-terminals
// reached through a symbolic link in a temporary folder (as a device's
// stable name is), and a temporary log folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/error_display.h"
#include "comm32/tcomm32.h"
#include "decoder/report_decoder.h"
#include "i18n/texts.h"
#include "logview/log_view.h"
#include "tests/support/fake_host.h"
#include "tests/support/files.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"

namespace {

namespace fs = std::filesystem;
using relaysim::Bytes;

// The window's clock returns this same pair at each reading, so stamped lines can be compared as
// whole strings. kStartLine is built from both and has to stay below them: objects at namespace
// scope in one file are initialised in the order they are declared.
const std::string kDate = "21.01.2010", kTime = "14:05:09";
const std::string kStartLine = " STARTS " + kDate + " " + kTime;

std::string Str(const QString& s) { return s.toStdString(); }

class Reconnect : public ::testing::Test {
 protected:
  // Makes the link's folder but neither the link nor the window. Each test chooses whether a line
  // exists before the window does, and calls NewLine() and MakeForm() itself.
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    oldCwd_ = fs::current_path();
    fs::current_path(WorkDir());
    link_ = WorkDir() / "by-id" / "usb-relay-device";
    fs::create_directory(link_.parent_path());
  }
  // The window goes first, while the rest of the fixture is still alive: its error callback writes
  // to errors_, which is declared after form_ and would otherwise be destroyed before it.
  void TearDown() override {
    form_.reset();
    fs::current_path(oldCwd_);
  }

  fs::path WorkDir() const { return fs::path(work_.path().toStdString()); }
  fs::path Logs() const { return WorkDir() / "logs"; }
  // The window knows the port by the link's path, not by the pseudo-terminal's own, so the name in
  // log lines and messages stays the same whichever line the link points at.
  std::string Port() const { return "COM" + link_.string(); }

  // Builds the window without showing it, so a test can still change settings before a start at
  // launch. The callbacks hold this fixture's pointer, and the close question is answered with
  // yes.
  void MakeForm(bool startAtLaunch = false) {
    WindowOptions options;
    options.logDirectory = Logs();
    options.portPreset = QString::fromStdString(link_.string());
    options.startAtLaunch = startAtLaunch;
    options.showError = [this](const QString& m) { errors_.push_back(Str(m)); };
    options.askToClose = [](const QString&, i18n::Language) { return true; };
    options.clock = [] { return ClockText{kDate, kTime}; };
    form_ = std::make_unique<TForm1>(options);
    // The spy needs the window's serial component, so it comes after the window. It counts across
    // a reconnect too, since the component stays the same object.
    chunks_ = std::make_unique<QSignalSpy>(form_->Station().Comm(),
                                           &TComm32::OnReceiveData);
  }
  void Show() {
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }

  // Points the link at a new line at once, as udev moves a stable name.
  std::unique_ptr<PtyPair> NewLine() {
    auto line = std::make_unique<PtyPair>();
    const fs::path next = link_.string() + ".new";
    // create_symlink fails if the name is taken, so a leftover is cleared first.
    fs::remove(next);
    fs::create_symlink(line->SlavePath(), next);
    // The rename replaces the old link in one step. Removing and recreating it would leave a
    // moment without a name, which a retry could run into.
    fs::rename(next, link_);
    return line;
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_->Memo1->LineCount(); ++i)
      lines.push_back(Str(form_->Memo1->LineText(i)));
    return lines;
  }
  // The whole log as a save writes it, with CR LF after the last line as well. Tests compare the
  // second file with this too, so a later save is expected to repeat the lines of the first.
  std::string AllLinesAsFile() const {
    std::string text;
    for (const std::string& l : LogLines()) text += l + "\r\n";
    return text;
  }
  std::vector<fs::path> SavedFiles() const {
    std::vector<fs::path> files;
    if (fs::exists(Logs())) {
      for (const auto& e : fs::directory_iterator(Logs()))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    // In the order written: one clock reading names them all, so a later
    // one is the same name with "-2", "-3", ... before ".txt".
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) {
                // Length decides before spelling. Plain string order would put "x-2.txt" ahead of
                // "x.txt", because '-' sorts before '.', and "x-10.txt" ahead of "x-2.txt".
                const auto la = a.string().size(), lb = b.string().size();
                return la != lb ? la < lb : a < b;
              });
    return files;
  }
  // Runs the event loop while it waits, so timers fire and chunks queued by the reader are
  // delivered. A plain sleep would hold up the very thing waited for.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, timeoutMs);
  }
  // Looks at the last line alone, and returns at once if that already matches. To see a repeated
  // event, wait for the other kind of line in between, as the test with the failing line does.
  bool WaitForLastLine(const std::string& prefix) {
    return WaitFor([&] {
      const auto lines = LogLines();
      return !lines.empty() && lines.back().rfind(prefix, 0) == 0;
    });
  }
  std::string LostLine(
      const std::string& reason = "līnija tika pārtraukta") const {
    return " SAKARI ZUDUŠI " + kDate + " " + kTime + " " + Port() + ": " +
           reason;
  }
  // What follows "0:00:" is left open. A test that needs the full line copies it from the log.
  std::string BackPrefix() const {
    return " SAKARI ATJAUNOTI " + kDate + " " + kTime + " " + Port() +
           ", pārtraukums 0:00:";
  }
  QTimer* RetryTimer() const {
    // Found by object name: if the window's timer is renamed, this returns null and the checks
    // that call isActive() on it crash.
    return form_->findChild<QTimer*>(QStringLiteral("ReconnectTimer"));
  }

  // Needs Show() first, as a button in a hidden window is not visible. A failed ASSERT leaves this
  // helper but not the test that called it.
  void StartCom() {
    ASSERT_TRUE(form_->Button1->isVisible());
    form_->Button1->click();
    // The message after << is evaluated when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    ASSERT_TRUE(form_->Button2->isVisible());
  }
  // The run goes on without its line, and nothing waits for the operator.
  void ExpectWaiting(i18n::Language language = i18n::lgLatvian) {
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(form_->Button2->isVisible());
    EXPECT_FALSE(form_->Button1->isVisible());
    // Auto-save belongs to the run, not to the open port, so it keeps going through the gap.
    EXPECT_TRUE(form_->Station().AutoSaveTimer()->isActive());
    EXPECT_FALSE(form_->Station().Comm()->IsOpen());
    EXPECT_TRUE(RetryTimer()->isActive());
    EXPECT_EQ(Str(form_->Label1->text()), i18n::WaitingPrompt[language]);
  }
  void ExpectIdle() {
    // isVisibleTo() tells whether the button would show if the window did, so the check also holds
    // after close(), when isVisible() is false for every child.
    EXPECT_TRUE(form_->Button1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->Button2->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->Station().Comm()->IsOpen());
    EXPECT_FALSE(form_->Station().AutoSaveTimer()->isActive());
    EXPECT_FALSE(RetryTimer()->isActive());
  }

  QTemporaryDir work_;
  fs::path oldCwd_;
  fs::path link_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QSignalSpy> chunks_;
  std::vector<std::string> errors_;
};

TEST_F(Reconnect, TheRunOutlivesAHangUpAndGoesOnWhenTheLinkNamesANewLine) {
  auto a = NewLine();
  MakeForm();
  Show();
  EXPECT_TRUE(form_->CheckBox2->isChecked());  // ticked by default
  StartCom();
  const Bytes start = relaysim::StatusReport('0', 0x00FF);
  a->Write(start);
  // The report has to be taken before the hang-up, or its lines could not be expected ahead of the
  // lost line.
  ASSERT_TRUE(WaitFor([&] { return chunks_->count() == 1; }));

  a->CloseMaster();
  ASSERT_TRUE(WaitForLastLine(LostLine()));
  ExpectWaiting();
  // The lines so far, the lost line with them, are on disk without a box.
  ASSERT_EQ(SavedFiles().size(), 1u);
  EXPECT_EQ(ReadFile(SavedFiles()[0]), AllLinesAsFile());

  auto b = NewLine();
  ASSERT_TRUE(WaitForLastLine(BackPrefix()));
  EXPECT_TRUE(form_->Station().Comm()->IsOpen());
  EXPECT_FALSE(RetryTimer()->isActive());
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StopPrompt[i18n::lgLatvian]);
  // Kept whole for the comparison below, because BackPrefix() leaves the end of the line open.
  const std::string back = LogLines().back();

  // The same run: the decoder kept what it had reported, so only input 1,
  // which changed across the gap, gets a line.
  const Bytes change = relaysim::StatusReport('1', 0x00FE);
  b->Write(change);
  ASSERT_TRUE(WaitFor([&] { return chunks_->count() == 2; }));
  std::vector<std::string> expected = {kStartLine};
  const auto startLines = Decoded({start});
  const auto bothLines = Decoded({start, change});
  // 0x00FF and 0x00FE differ in the lowest bit, so decoding both in a row gives one line more than
  // the first report alone. That extra line is what the log must show after the gap.
  ASSERT_EQ(bothLines.size(), startLines.size() + 1);
  expected.insert(expected.end(), startLines.begin(), startLines.end());
  expected.push_back(LostLine());
  expected.push_back(back);
  expected.push_back(bothLines.back());
  EXPECT_EQ(LogLines(), expected);
  EXPECT_TRUE(form_->Station().AutoSaveTimer()->isActive());

  form_->Button2->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  ExpectIdle();
  ASSERT_EQ(SavedFiles().size(), 2u);
  // The first file was written at the loss, this one by Stop COM, and it holds the run from its
  // start line on.
  EXPECT_EQ(ReadFile(SavedFiles()[1]), AllLinesAsFile());
}

TEST_F(Reconnect, StopComWhileWaitingEndsTheRunAndSaves) {
  auto a = NewLine();
  MakeForm();
  Show();
  StartCom();
  a->CloseMaster();
  ASSERT_TRUE(WaitForLastLine(LostLine()));
  form_->Button2->click();
  ExpectIdle();
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StartPrompt[i18n::lgLatvian]);
  // One file from the loss and one from Stop COM, which saves again although the lost line was
  // still the last.
  ASSERT_EQ(SavedFiles().size(), 2u);
  EXPECT_EQ(ReadFile(SavedFiles()[1]), AllLinesAsFile());
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(Reconnect, ClosingWhileWaitingEndsTheRun) {
  auto a = NewLine();
  MakeForm();
  Show();
  StartCom();
  a->CloseMaster();
  ASSERT_TRUE(WaitForLastLine(LostLine()));
  EXPECT_TRUE(form_->close());
  ExpectIdle();
  ASSERT_FALSE(SavedFiles().empty());
  // The number of files is left open here; what counts is that the newest holds the complete log.
  EXPECT_EQ(ReadFile(SavedFiles().back()), AllLinesAsFile());
}

TEST_F(Reconnect, TheLinesAndThePromptFollowTheLanguage) {
  auto a = NewLine();
  MakeForm();
  Show();
  form_->RadioButton2->click();
  StartCom();
  a->CloseMaster();
  ASSERT_TRUE(WaitForLastLine(" СВЯЗЬ ПОТЕРЯНА " + kDate + " " + kTime + " " +
                              Port() + ": линия была разорвана"));
  ExpectWaiting(i18n::lgRussian);
  // Switched while waiting: the prompt changes at once, and the line written at the return is in
  // English although the loss was logged in Russian.
  form_->RadioButton3->click();
  EXPECT_EQ(Str(form_->Label1->text()), i18n::WaitingPrompt[i18n::lgEnglish]);
  EXPECT_EQ(Str(form_->CheckBox2->text()), "Reconnect");
  auto b = NewLine();
  ASSERT_TRUE(WaitForLastLine(" LINE BACK " + kDate + " " + kTime + " " +
                              Port() + ", away for 0:00:"));
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StopPrompt[i18n::lgEnglish]);
}

// A line that opens and fails at once, again and again: every gap is in the
// log, no box is shown, the window goes on, and the log is saved once for
// the lot, not at every loss.
TEST_F(Reconnect, ALineThatKeepsFailingLosesNoLineAndSavesOnce) {
  auto line = NewLine();
  MakeForm();
  Show();
  StartCom();
  line->CloseMaster();
  ASSERT_TRUE(WaitForLastLine(LostLine()));
  for (int i = 0; i < 3; ++i) {
    // The new pair exists and the link points at it before the assignment destroys the old pair.
    line = NewLine();
    // The return has to be logged before the next hang-up, otherwise the window might never have
    // opened this line and there would be no new gap to record.
    ASSERT_TRUE(WaitForLastLine(BackPrefix())) << i;
    line->CloseMaster();
    ASSERT_TRUE(WaitForLastLine(LostLine())) << i;
  }
  ExpectWaiting();
  // Four losses so far, one file: the first loss saved, the three quick ones after it did not.
  EXPECT_EQ(SavedFiles().size(), 1u);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u + 1 + 3 * 2);  // start, lost, 3 x (back, lost)
  // With 8 lines, indexes 1, 3, 5 and 7 are losses and 2, 4 and 6 returns. The inner check keeps i
  // = 7 from reading past the end.
  for (std::size_t i = 1; i < lines.size(); i += 2) {
    EXPECT_EQ(lines[i], LostLine()) << i;
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i + 1].rfind(BackPrefix(), 0), 0u) << i;
    }
  }

  line = NewLine();
  ASSERT_TRUE(WaitForLastLine(BackPrefix()));
  const Bytes report = relaysim::StatusReport('0', 0x0101);
  line->Write(report);
  ASSERT_TRUE(WaitFor([&] { return chunks_->count() == 1; }));
  form_->Button2->click();
  ASSERT_EQ(SavedFiles().size(), 2u);
  EXPECT_EQ(ReadFile(SavedFiles()[1]), AllLinesAsFile());
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(Reconnect, UntickedAFailureEndsTheRunWithItsBoxAsBefore) {
  auto a = NewLine();
  MakeForm();
  Show();
  form_->CheckBox2->setChecked(false);
  StartCom();
  a->CloseMaster();
  ASSERT_TRUE(WaitFor([&] { return !errors_.empty(); }));
  EXPECT_EQ(errors_,
            std::vector<std::string>{"Porta " + Port() +
                                     " nolasīšana neizdevās: līnija tika "
                                     "pārtraukta."});
  ExpectIdle();
  // With reconnecting off the failure goes to the error box, and no lost line enters the log.
  EXPECT_EQ(LogLines(), std::vector<std::string>{kStartLine});
}

// --- Start at launch -------------------------------------------------------

TEST_F(Reconnect, StartAtLaunchStartsTheRunOnceTheWindowIsShown) {
  auto a = NewLine();
  MakeForm(true);
  EXPECT_TRUE(form_->Button1->isVisibleTo(form_.get()));  // not before
  Show();
  // The start may come a little after the window is exposed, hence the wait.
  ASSERT_TRUE(WaitFor([&] { return form_->Station().Comm()->IsOpen(); }));
  EXPECT_TRUE(form_->Button2->isVisible());
  EXPECT_EQ(LogLines(), std::vector<std::string>{kStartLine});
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// NewLine() is not called at first, so the link does not exist when the run starts. The start line
// is still written, and the run waits just as after a loss.
TEST_F(Reconnect, StartAtLaunchWaitsForAPortThatIsNotThereYet) {
  MakeForm(true);
  Show();
  // The port was never open: the line says so, not that a line was lost.
  const std::string notOpened =
      " PORTU NEVAR ATVĒRT " + kDate + " " + kTime + " " + Port() + ": " +
      std::string(i18n::PortMissingText[i18n::lgLatvian]) + "; gaida portu";
  ASSERT_TRUE(WaitForLastLine(notOpened));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{kStartLine, notOpened}));
  ExpectWaiting();

  auto a = NewLine();
  ASSERT_TRUE(WaitForLastLine(BackPrefix()));
  const Bytes report = relaysim::StatusReport('0', 0x8001);
  a->Write(report);
  ASSERT_TRUE(WaitFor([&] { return chunks_->count() == 1; }));
  const auto lines = LogLines();
  ASSERT_GT(lines.size(), 3u);
  // The first three lines are the start, the port that could not be opened and the return; the
  // report's lines follow.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            Decoded({report}));
}

struct LaunchFailure {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*spoil)(TForm1& form);
  const char* message;
};

// Neither case has a port to open. "96OO" is spelt with letters O, and its message shows that a
// bad setting stops the start even with reconnecting ticked, instead of leaving the run to wait
// for the port.
const LaunchFailure kLaunchFailures[] = {
    {"SpeedNotAnInteger", [](TForm1& f) { f.Edit10->setText("96OO"); },
     "'96OO' is not a valid integer value."},
    {"PortMissingAndReconnectUnticked",
     [](TForm1& f) { f.CheckBox2->setChecked(false); },
     "Ошибка открытия порта."},
};

class StartAtLaunchFails : public Reconnect,
                           public ::testing::WithParamInterface<LaunchFailure> {
};

TEST_P(StartAtLaunchFails, ShowsItsMessageAsAClickWouldAndStaysIdle) {
  MakeForm(true);
  // Must come between MakeForm() and Show(), because showing the window sets off the start that
  // reads these settings.
  GetParam().spoil(*form_);
  Show();
  ASSERT_TRUE(WaitFor([&] { return !errors_.empty(); }));
  EXPECT_EQ(errors_, std::vector<std::string>{GetParam().message});
  ExpectIdle();
  // Not even a start line: a start that fails this way never became a run.
  EXPECT_TRUE(LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(All, StartAtLaunchFails,
                         ::testing::ValuesIn(kLaunchFailures),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
