// Monitoring runs end to end: the real window on the offscreen platform, the
// real serial component, a real pseudo-terminal as the device's line and a
// temporary log folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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

const std::string kStartLine = " STARTS 21.01.2010 14:05:09";

std::string Str(const QString& s) { return s.toStdString(); }

// Waits, without the event loop (from any thread), until the serial
// component's reader has read `bytes` bytes in all, 10 s at most: a pause of
// the device counts from then, however long a busy machine holds the reader
// back.
bool WaitUntilRead(const TComm32& port, std::uint64_t bytes) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (port.BytesRead() < bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Monitoring : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    oldCwd_ = fs::current_path();
    fs::current_path(WorkDir());
    MakeForm(WorkDir() / "logs");
  }
  void TearDown() override {
    form_.reset();
    fs::current_path(oldCwd_);
  }

  fs::path WorkDir() const { return fs::path(work_.path().toStdString()); }

  void MakeForm(const fs::path& logs) {
    form_.reset();
    logs_ = logs;
    WindowOptions options;
    options.logDirectory = logs;
    options.showError = [this](const QString& m) { errors_.push_back(Str(m)); };
    options.askToClose = [this](const QString& q, i18n::Language) {
      return question_(q);
    };
    options.clock = [this] { return clock_(); };
    form_ = std::make_unique<TForm1>(options);
    form_->Edit9->setText(QString::fromStdString(pty_.SlavePath()));
    form_->show();
    chunks_ = std::make_unique<QSignalSpy>(form_->Station().Comm(),
                                           &TComm32::OnReceiveData);
  }

  QStringList TraceLines() const {
    return form_->Memo2->PlainText().split(QLatin1Char('\n'));
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < form_->Memo1->LineCount(); ++i)
      lines.push_back(Str(form_->Memo1->LineText(i)));
    return lines;
  }
  // The lines after the last start line.
  std::vector<std::string> RunLines() const {
    const auto all = LogLines();
    const auto start = std::find(all.rbegin(), all.rend(), kStartLine);
    return {start.base(), all.end()};
  }
  std::vector<fs::path> SavedFiles() const {
    std::vector<fs::path> files;
    if (fs::exists(logs_)) {
      for (const auto& e : fs::directory_iterator(logs_)) {
        if (e.path().extension() == ".txt") files.push_back(e.path());
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, timeoutMs);
  }
  bool WaitForChunks(qsizetype n, int timeoutMs = 5000) {
    return WaitFor([&] { return chunks_->count() >= n; }, timeoutMs);
  }
  std::vector<Bytes> Chunks() const {
    std::vector<Bytes> out;
    for (const QList<QVariant>& args : *chunks_) {
      const QByteArray b = args.at(1).toByteArray();
      out.emplace_back(b.begin(), b.end());
    }
    return out;
  }

  void StartCom() {
    ASSERT_TRUE(form_->Button1->isVisible());
    form_->Button1->click();
    ASSERT_TRUE(errors_.empty()) << errors_.front();
    ASSERT_TRUE(form_->Button2->isVisible());
  }
  void StopCom() {
    ASSERT_TRUE(form_->Button2->isVisible());
    form_->Button2->click();
  }
  void ExpectRunning() {
    EXPECT_FALSE(form_->Button1->isVisibleTo(form_.get()));
    EXPECT_TRUE(form_->Button2->isVisibleTo(form_.get()));
    EXPECT_TRUE(form_->Station().Comm()->IsOpen());
    EXPECT_TRUE(form_->Station().AutoSaveTimer()->isActive());
  }
  void ExpectIdle() {
    // As the window shows it, open or closed.
    EXPECT_TRUE(form_->Button1->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->Button2->isVisibleTo(form_.get()));
    EXPECT_FALSE(form_->Station().Comm()->IsOpen());
    EXPECT_FALSE(form_->Station().AutoSaveTimer()->isActive());
  }

  QTemporaryDir work_;
  fs::path oldCwd_;
  fs::path logs_;
  PtyPair pty_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QSignalSpy> chunks_;
  std::vector<std::string> errors_;
  std::vector<std::string> questions_;
  bool closeWithoutSaving_ = false;
  // What the window's close question and clock do; a test may change them.
  std::function<bool(const QString&)> question_ = [this](const QString& q) {
    questions_.push_back(Str(q));
    return closeWithoutSaving_;
  };
  std::function<ClockText()> clock_ = [] {
    return ClockText{"21.01.2010", "14:05:09"};
  };
};

TEST_F(Monitoring, StartComWithTheDefaultsStartsARun) {
  StartCom();
  EXPECT_TRUE(fs::is_regular_file(fs::current_path() / "temp"));
  EXPECT_TRUE(form_->Station().Comm()->IsOpen());
  EXPECT_EQ(Str(form_->Station().Comm()->CommPort), "COM" + pty_.SlavePath());
  EXPECT_EQ(form_->Station().Comm()->BaudRate, 9600u);
  EXPECT_EQ(form_->Station().Comm()->Bits, 8u);
  EXPECT_TRUE(form_->Station().AutoSaveTimer()->isActive());
  EXPECT_EQ(form_->Station().AutoSaveTimer()->interval(), 21600000);
  ASSERT_FALSE(LogLines().empty());
  EXPECT_EQ(LogLines().back(), kStartLine);
  EXPECT_FALSE(form_->Button1->isVisible());
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StopPrompt[i18n::lgLatvian]);
}

TEST_F(Monitoring, TheStartLineIsInTheLanguageOfTheMoment) {
  form_->RadioButton2->click();
  StartCom();
  EXPECT_EQ(LogLines().back(),
            " C\u0422\u0410\u0420\u0422 21.01.2010 14:05:09");
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StopPrompt[i18n::lgRussian]);
}

TEST_F(Monitoring, AReportArrivesAsOneChunkAndGivesItsLines) {
  StartCom();
  const Bytes start = relaysim::StatusReport('0', 0x00FF);
  pty_.Write(start);
  ASSERT_TRUE(WaitForChunks(1));
  const Bytes change = relaysim::StatusReport('1', 0x0001);
  pty_.Write(change);
  ASSERT_TRUE(WaitForChunks(2));
  EXPECT_EQ(Chunks(), (std::vector<Bytes>{start, change}));
  const auto expected = Decoded({start, change});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(RunLines(), expected);
}

TEST_F(Monitoring, TwoReportsWrittenTogetherAreDecodedAsOne) {
  StartCom();
  const Bytes both = {'1', 0, 0, '1', 255, 255};
  pty_.Write(both);
  ASSERT_TRUE(WaitForChunks(1));
  QTest::qWait(100);  // nothing else follows
  EXPECT_EQ(Chunks(), std::vector<Bytes>{both});
  EXPECT_EQ(RunLines(), Decoded({both}));
}

TEST_F(Monitoring, AReportWithAPauseInsideArrivesAsTwo) {
  StartCom();
  pty_.Write(Bytes{'1', 0x0F});
  ASSERT_TRUE(WaitUntilRead(*form_->Station().Comm(), 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  pty_.Write(Bytes{'1'});
  ASSERT_TRUE(WaitForChunks(2));
  EXPECT_EQ(Chunks(), (std::vector<Bytes>{{'1', 0x0F}, {'1'}}));
  EXPECT_EQ(RunLines(), Decoded({{'1', 0x0F}, {'1'}}));
}

TEST_F(Monitoring, FiveThousandBytesArriveAsChunksOf2048) {
  // Only the size ends a chunk here, however the bytes trickle in on a busy
  // machine; the last chunk ends by the pause after it.
  form_->Station().Comm()->ReadInterval = 1000;
  StartCom();
  const Bytes data(5000, 'A');  // a kind that writes no line
  pty_.Write(data);
  ASSERT_TRUE(WaitForChunks(3, 10000));
  QTest::qWait(100);  // nothing else follows
  std::vector<std::size_t> sizes;
  for (const Bytes& c : Chunks()) sizes.push_back(c.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2048, 2048, 904}));
}

// A thousand reports in bursts while the UI thread stalls twice: every burst
// is one chunk, in the order sent, and the log holds their lines in order.
TEST_F(Monitoring, ChunksKeepTheirOrderWhileTheUiThreadIsBusy) {
  StartCom();
  constexpr int kBursts = 50, kPerBurst = 20;
  std::vector<Bytes> sent;
  std::uint32_t n = 0;
  for (int b = 0; b < kBursts; ++b) {
    Bytes burst;
    for (int r = 0; r < kPerBurst; ++r) {
      const Bytes report = relaysim::NumberedReport(n++ * 37);
      burst.insert(burst.end(), report.begin(), report.end());
    }
    sent.push_back(burst);
  }
  std::thread device([&] {
    std::uint64_t written = 0;
    for (const Bytes& burst : sent) {
      pty_.Write(burst);
      written += burst.size();
      WaitUntilRead(*form_->Station().Comm(), written);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  });
  QTimer::singleShot(300, [] { QThread::msleep(1200); });
  QTimer::singleShot(2000, [] { QThread::msleep(800); });
  const bool all = WaitForChunks(kBursts, 30000);
  device.join();
  ASSERT_TRUE(all) << chunks_->count();
  QTest::qWait(100);  // nothing else follows
  EXPECT_EQ(Chunks(), sent);
  EXPECT_EQ(RunLines(), Decoded(sent));
}

// The trace is on and the UI thread stalls while the device sends bursts:
// the reader queues faster than the window takes, and still every burst is
// one chunk, in order, decoded once, with one arrival line in the trace.
TEST_F(Monitoring, WithTheTraceOnEveryQueuedChunkIsItsOwnReport) {
  form_->Button4Click();
  StartCom();
  constexpr int kBursts = 25, kPerBurst = 10;
  std::vector<Bytes> sent;
  std::uint32_t n = 0;
  for (int b = 0; b < kBursts; ++b) {
    Bytes burst;
    for (int r = 0; r < kPerBurst; ++r) {
      const Bytes report = relaysim::NumberedReport(n++ * 11);
      burst.insert(burst.end(), report.begin(), report.end());
    }
    sent.push_back(burst);
  }
  std::size_t mostQueued = 0;
  QTimer::singleShot(100, [&] {
    // The window is busy while most bursts arrive, and on a slow machine
    // until the reader is well ahead of it.
    const auto start = std::chrono::steady_clock::now();
    const auto busy = [&] {
      const auto now = std::chrono::steady_clock::now();
      return now < start + std::chrono::milliseconds(900) ||
             (mostQueued <= 5u && now < start + std::chrono::seconds(10));
    };
    while (busy()) {
      mostQueued =
          std::max(mostQueued, form_->Station().Comm()->QueuedChunkCount());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::thread device([&] {
    std::uint64_t written = 0;
    for (const Bytes& burst : sent) {
      pty_.Write(burst);
      written += burst.size();
      WaitUntilRead(*form_->Station().Comm(), written);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  });
  const bool all = WaitForChunks(kBursts, 30000);
  device.join();
  ASSERT_TRUE(all) << chunks_->count();
  QTest::qWait(100);          // nothing else follows
  EXPECT_GT(mostQueued, 5u);  // the reader did outrun the window
  EXPECT_EQ(Chunks(), sent);
  EXPECT_EQ(RunLines(), Decoded(sent));
  const QStringList trace = TraceLines();
  EXPECT_EQ(trace.count(QStringLiteral("14:05:09 21.01.2010")), kBursts);
  EXPECT_EQ(trace.front(), QStringLiteral("TEST"));
}

struct StartFailure {
  const char* name;
  // Spoils one setting of the window; returns the message expected.
  std::string (*spoil)(TForm1& form, const fs::path& work);
};
void PrintTo(const StartFailure& f, std::ostream* os) { *os << f.name; }

const StartFailure kStartFailures[] = {
    {"PortWithALeadingBlank",
     [](TForm1& f, const fs::path&) {
       f.Edit9->setText(" " + f.Edit9->text());
       return std::string("Ошибка открытия порта.");
     }},
    {"PathThatIsNotACharacterDevice",
     [](TForm1& f, const fs::path& work) {
       std::ofstream(work / "plain-file") << "x";
       f.Edit9->setText(QString::fromStdString((work / "plain-file").string()));
       return std::string("Неверный указатель. ");
     }},
    {"SpeedWithATrailingBlank",
     [](TForm1& f, const fs::path&) {
       f.Edit10->setText("9600 ");
       return std::string("'9600 ' is not a valid integer value.");
     }},
    {"DataBitsThePortRejects",
     [](TForm1& f, const fs::path&) {
       f.RadioButton3->click();  // our own message, here in English
       f.Edit11->setText("9");
       return "Port COM" + Str(f.Edit9->text()) +
              " does not accept 9 data bits.";
     }},
    {"SpeedThePortRejects",
     [](TForm1& f, const fs::path&) {
       f.RadioButton3->click();  // our own message, here in English
       f.Edit10->setText("-9600");
       return "Port COM" + Str(f.Edit9->text()) +
              " does not accept the speed -9600 bit/s.";
     }},
    {"SpeedThePortRejectsInLatvian",
     [](TForm1& f, const fs::path&) {
       f.Edit10->setText("-9600");
       return "Ports COM" + Str(f.Edit9->text()) +
              " nepieņem ātrumu -9600 bit/s.";
     }},
    {"DataBitsThePortRejectsInRussian",
     [](TForm1& f, const fs::path&) {
       f.RadioButton2->click();
       f.Edit11->setText("9");
       return "Порт COM" + Str(f.Edit9->text()) + " не принимает 9 бит данных.";
     }},
    {"AutoSavePeriodNotAnInteger",
     [](TForm1& f, const fs::path&) {
       f.Edit12->setText("6 h");
       return std::string("'6 h' is not a valid integer value.");
     }},
    {"AutoSavePeriodBelowZero",
     [](TForm1& f, const fs::path&) {
       f.RadioButton3->click();  // our own message, here in English
       f.Edit12->setText("-1");
       return std::string(
           "The auto-save period -1 s is out of range (0 to 2147483 "
           "s)");  // ")" takes no full stop
     }},
    {"AutoSavePeriodBeyondTheTimer",
     [](TForm1& f, const fs::path&) {
       f.RadioButton3->click();  // our own message, here in English
       f.Edit12->setText("2147484");
       return std::string(
           "The auto-save period 2147484 s is out of range (0 to "
           "2147483 s)");  // ")" takes no full stop
     }},
    {"TraceFileCannotBeCreated",
     [](TForm1&, const fs::path& work) {
       fs::create_directory(
           work / "temp");  // root may write anywhere: a folder stops it
       return std::string("File access denied.");
     }},
};

class StartComFails : public Monitoring,
                      public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartComFails, ShowsItsMessageAndLeavesTheWindowIdleAndThePortClosed) {
  form_->Station().AppendLogLine("an earlier line");
  const std::string message = GetParam().spoil(*form_, WorkDir());
  const QString label = form_->Label1->text();
  form_->Button1->click();
  EXPECT_EQ(errors_, std::vector<std::string>{message});
  ExpectIdle();
  EXPECT_EQ(form_->Label1->text(), label);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"an earlier line"});

  // Nothing was left open: with the settings put right, the same window's
  // next Start COM starts the run (no "Порт уже открыт").
  form_->Edit9->setText(QString::fromStdString(pty_.SlavePath()));
  form_->Edit10->setText(QStringLiteral("9600"));
  form_->Edit11->setText(QStringLiteral("8"));
  form_->Edit12->setText(QStringLiteral("21600"));
  fs::remove_all(WorkDir() / "temp");
  errors_.clear();
  StartCom();
}

INSTANTIATE_TEST_SUITE_P(All, StartComFails,
                         ::testing::ValuesIn(kStartFailures),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Monitoring, AFailedStartStillSetsThePortName) {
  form_->Edit9->setText("ttyNONE");
  form_->Edit10->setText("9600 ");
  form_->Button1->click();
  EXPECT_EQ(Str(form_->Station().Comm()->CommPort), "COMttyNONE");
}

TEST_F(Monitoring, AnAutoSavePeriodOfZeroRunsWithoutTheTimer) {
  form_->Edit12->setText("0");
  StartCom();
  EXPECT_FALSE(form_->Station().AutoSaveTimer()->isActive());
  EXPECT_EQ(LogLines().back(), kStartLine);
  EXPECT_TRUE(form_->Station().Comm()->IsOpen());
}

TEST_F(Monitoring,
       StopComRightAfterStartComSavesTheEarlierLinesAndTheStartLine) {
  form_->Station().AppendLogLine("earlier one");
  form_->Station().AppendLogLine("earlier two");
  StartCom();
  StopCom();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  ExpectIdle();
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StartPrompt[i18n::lgLatvian]);
  const auto files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]),
            "earlier one\r\nearlier two\r\n" + kStartLine + "\r\n");
  // Stop COM leaves both views as they are.
  EXPECT_EQ(LogLines().size(), 3u);
}

TEST_F(Monitoring, StopThenStartKeepsTheOldLines) {
  StartCom();
  const Bytes change = relaysim::StatusReport('1', 0x0003);
  pty_.Write(change);
  ASSERT_TRUE(WaitForChunks(1));
  const auto firstRun = LogLines();
  StopCom();
  StartCom();
  auto expected = firstRun;
  expected.push_back(kStartLine);
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(Monitoring, AnAutoSavePeriodOfOneSecondSavesDuringTheRun) {
  form_->Edit12->setText("1");
  StartCom();
  EXPECT_EQ(form_->Station().AutoSaveTimer()->interval(), 1000);
  ASSERT_TRUE(WaitFor([&] { return !SavedFiles().empty(); }, 10000));
  EXPECT_TRUE(form_->Button2->isVisible());
  EXPECT_TRUE(form_->Station().Comm()->IsOpen());
  EXPECT_NE(ReadFile(SavedFiles()[0]).find(kStartLine + "\r\n"),
            std::string::npos);
}

TEST_F(Monitoring, TheDeviceEndClosedDuringARunIsShownAndEndsTheRun) {
  form_->CheckBox2->setChecked(false);  // no reconnect
  StartCom();
  // Our own message follows the language of the moment, here English.
  form_->RadioButton3->click();
  pty_.Write(relaysim::StatusReport('0', 0));
  ASSERT_TRUE(WaitForChunks(1));
  pty_.CloseMaster();
  ASSERT_TRUE(WaitFor([&] { return !errors_.empty(); }));
  EXPECT_EQ(errors_,
            std::vector<std::string>{"Reading port COM" + pty_.SlavePath() +
                                     " failed: the line was hung up."});
  ExpectIdle();
  EXPECT_EQ(Str(form_->Label1->text()), i18n::StartPrompt[i18n::lgEnglish]);
  const auto files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(ReadFile(files[0]).find(kStartLine + "\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(files[0]).size(), [&] {
    std::size_t n = 0;
    for (const auto& l : LogLines()) n += l.size() + 2;
    return n;
  }());
}

TEST_F(Monitoring,
       ClosingTheWindowDuringARunSavesTheUnsavedLinesAndClosesThePort) {
  StartCom();
  pty_.Write(relaysim::StatusReport('0', 0x0F0F));
  ASSERT_TRUE(WaitForChunks(1));
  // A last report is still queued for the UI thread when the window closes.
  pty_.Write(relaysim::StatusReport('1', 0x0F0E));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (form_->Station().Comm()->QueuedChunkCount() == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(form_->close());
  EXPECT_FALSE(form_->Station().Comm()->IsOpen());
  EXPECT_FALSE(form_->Station().AutoSaveTimer()->isActive());
  const auto files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string expected;
  for (const auto& l : LogLines()) expected += l + "\r\n";
  EXPECT_EQ(ReadFile(files[0]), expected);
  const auto decoded = Decoded({relaysim::StatusReport('0', 0x0F0F),
                                relaysim::StatusReport('1', 0x0F0E)});
  EXPECT_EQ(RunLines(), decoded);
  EXPECT_TRUE(questions_.empty());
}

TEST_F(Monitoring, ClosingWithNothingUnsavedWritesNothing) {
  EXPECT_TRUE(form_->close());
  EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(Monitoring, ClosingAfterStopComWritesNoSecondFile) {
  StartCom();
  StopCom();
  ASSERT_EQ(SavedFiles().size(), 1u);
  EXPECT_TRUE(form_->close());
  EXPECT_EQ(SavedFiles().size(), 1u);
}

class ClosingWhenTheSaveFails : public Monitoring,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingWhenTheSaveFails, AsksWhetherToCloseWithoutSaving) {
  // The log folder cannot exist: a file stands where its parent should be.
  std::ofstream(WorkDir() / "blocker") << "x";
  MakeForm(WorkDir() / "blocker" / "logs");
  StartCom();
  closeWithoutSaving_ = GetParam();
  EXPECT_EQ(form_->close(), closeWithoutSaving_);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].rfind("Žurnālu neizdevās saglabāt: ", 0), 0u)
      << questions_[0];
  EXPECT_NE(questions_[0].find("Aizvērt bez saglabāšanas?"), std::string::npos);
  // Closing ends the run; staying leaves it going as if nothing happened.
  if (closeWithoutSaving_) {
    ExpectIdle();
  } else {
    ExpectRunning();
  }
  EXPECT_EQ(LogLines().back(), kStartLine);
  EXPECT_EQ(form_->isVisible(), !closeWithoutSaving_);
}

// While the question is open and after "stay", the device is still read: a
// report sent meanwhile and one sent afterwards reach the log and the next
// save once the folder can be written.
TEST_F(Monitoring, StayingAfterAFailedSaveKeepsReadingTheDevice) {
  std::ofstream(WorkDir() / "blocker") << "x";
  MakeForm(WorkDir() / "blocker" / "logs");
  StartCom();
  const Bytes duringQuestion = relaysim::StatusReport('0', 0x0101);
  question_ = [&](const QString&) {
    pty_.Write(duringQuestion);
    EXPECT_TRUE(WaitForChunks(1));  // the event loop runs, as in a box
    return false;
  };

  EXPECT_FALSE(form_->close());
  ExpectRunning();
  const Bytes afterAnswer = relaysim::StatusReport('1', 0x0100);
  pty_.Write(afterAnswer);
  ASSERT_TRUE(WaitForChunks(2));
  EXPECT_EQ(Chunks(), (std::vector<Bytes>{duringQuestion, afterAnswer}));
  EXPECT_EQ(RunLines(), Decoded({duringQuestion, afterAnswer}));

  fs::remove(WorkDir() / "blocker");
  fs::create_directory(WorkDir() / "blocker");
  std::string expected;
  for (const auto& l : LogLines()) expected += l + "\r\n";
  form_->Button3->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  const auto files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFile(files[0]), expected);
  EXPECT_NE(expected.find(Decoded({duringQuestion, afterAnswer}).back()),
            std::string::npos);
}

// The save at closing runs with the port open; a report the reader queues
// during it is delivered when the run ends and saved as well.
TEST_F(Monitoring, ClosingSavesFirstThenEndsTheRunAndSavesWhatCameMeanwhile) {
  StartCom();
  const Bytes early = relaysim::StatusReport('0', 0x0003);
  pty_.Write(early);
  ASSERT_TRUE(WaitForChunks(1));
  const Bytes late = relaysim::StatusReport('1', 0x0002);
  bool armed = true;
  clock_ = [&] {
    // The first save reads the clock: the device reports meanwhile.
    if (armed) {
      armed = false;
      EXPECT_TRUE(form_->Station().Comm()->IsOpen());
      pty_.Write(late);
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (form_->Station().Comm()->QueuedChunkCount() == 0 &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return ClockText{"21.01.2010", "14:05:09"};
  };

  EXPECT_TRUE(form_->close());
  ExpectIdle();
  EXPECT_EQ(Chunks(), (std::vector<Bytes>{early, late}));
  EXPECT_EQ(RunLines(), Decoded({early, late}));
  const auto files = SavedFiles();
  ASSERT_EQ(files.size(), 2u);
  std::string all;
  for (const auto& l : LogLines()) all += l + "\r\n";
  // Each line once: the first file holds what came before the first save,
  // the second only the late report's lines.
  const std::string a = ReadFile(files[0]), b = ReadFile(files[1]);
  EXPECT_TRUE(a + b == all || b + a == all);
  EXPECT_LT(std::min(a.size(), b.size()), all.size());
  EXPECT_FALSE(a.empty() || b.empty());
  EXPECT_TRUE(questions_.empty());
}

// A run that waits for its lost line is still a run: closing asks once, and
// "close" ends it.
TEST_F(Monitoring, ClosingUnsavedWhileWaitingForTheLineAsksOnce) {
  std::ofstream(WorkDir() / "blocker") << "x";
  MakeForm(WorkDir() / "blocker" / "logs");
  ASSERT_TRUE(form_->CheckBox2->isChecked());
  StartCom();
  pty_.CloseMaster();
  ASSERT_TRUE(WaitFor([&] { return form_->WaitingForLine(); }));
  closeWithoutSaving_ = true;
  EXPECT_TRUE(form_->close());
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_FALSE(form_->WaitingForLine());
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingWhenTheSaveFails,
                         ::testing::Values(false, true), [](const auto& info) {
                           return info.param ? "CloseWithoutSaving" : "Stay";
                         });

}  // namespace
