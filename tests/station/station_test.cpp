// One station, no window and no pseudo-terminal: a fake line behind the
// serial line's interface, real files in a temporary folder, a clock the
// test moves. What a run saves, and when.
#include "station/station.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comm32/comms_error.h"
#include "i18n/format.h"
#include "logstore/memory_cap.h"
#include "station/log_journal.h"
#include "tests/support/temp_folder.h"
#include "tools/device_reports.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using station::RunState;
using station::SaveReason;
using station::Station;

// A line that opens when told to, hands over the chunks the test queues
// when the station delivers, and at its close the chunk it was gathering.
class FakeLine : public station::SerialLine {
 public:
  void SetPort(const QString& p) override { port = p; }
  QString Port() const override { return port; }
  void SetSpeed(std::uint32_t b) override { speed = b; }
  void SetBits(std::uint32_t b) override { bits = b; }
  void SetLanguage(i18n::Language) override {}
  void Open() override {
    if (openFails) throw *openFails;
    open = true;
  }
  void Reopen() override {
    if (reopenFails) throw ECommsError("away", comm32::ErrorKind::kPortMissing);
    open = true;
  }
  void Close() override {
    if (!open) return;
    open = false;
    if (!gathering.empty()) queued.push_back(std::move(gathering));
    gathering.clear();
  }
  bool IsOpen() const override { return open; }
  void DeliverQueued() override {
    ++deliveries;
    while (!queued.empty()) {
      const std::string chunk = queued.front();
      queued.pop_front();
      station->ReceiveChunk(reinterpret_cast<const std::uint8_t*>(chunk.data()),
                            chunk.size());
    }
  }

  Station* station = nullptr;
  QString port;
  std::uint32_t speed = 0, bits = 0;
  bool open = false;
  std::optional<ECommsError> openFails;
  bool reopenFails = false;
  std::deque<std::string> queued;  // read, not handed over yet
  std::string gathering;           // handed over at the close
  int deliveries = 0;
};

// A status report: the kind byte and the 16 inputs' bits.
std::string Report(char kind, std::uint16_t bits) {
  return std::string{kind, static_cast<char>(bits & 0xFF),
                     static_cast<char>(bits >> 8)};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class StationTest : public ::testing::Test {
 protected:
  void Make(bool journal, const std::string& period = "21600") {
    station::StationOptions o;
    o.logDirectory = folder_.path() / "logs";
    if (journal) o.journalFolder = folder_.path() / "journal";
    o.clock = [] { return ClockText{"21.01.2010", "14:05:09"}; };
    o.now = [this] { return now_; };
    o.askToClose = [this](const std::string& reason) {
      questions_.push_back(reason);
      return askHook_ ? askHook_() : closeUnsaved_;
    };
    auto line = std::make_unique<FakeLine>();
    line_ = line.get();
    o.line = std::move(line);
    o.logMemoryCap = memoryCap_;
    if (!byId_.empty()) o.serialById = byId_;
    station_ = std::make_unique<Station>(std::move(o));
    line_->station = station_.get();
    StationSettings s = DesignerSettings();
    s.port = "7";
    s.autoSavePeriod = QString::fromStdString(period);
    station_->SetSettings(s);
    QObject::connect(
        station_.get(), &Station::saved, station_.get(),
        [this](SaveReason r, const QString&) { reasons_.push_back(r); });
    QObject::connect(station_.get(), &Station::failed, station_.get(),
                     [this](station::FailureKind, const QString& m) {
                       failures_.push_back(m.toStdString());
                     });
  }
  void Chunk(const std::string& bytes) {
    station_->ReceiveChunk(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size());
  }
  void LoseLine() {
    station_->LineFailed(ECommsError("Reading port COM7 failed: gone",
                                     comm32::ErrorKind::kHangUp),
                         QStringLiteral("gone"));
  }
  void LineBack() {
    station_->RetryLine();
    ASSERT_EQ(station_->State(), RunState::kRunning);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> contents;
    if (!fs::exists(folder_.path() / "logs")) return contents;
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(folder_.path() / "logs")) {
      if (e.path().extension() == ".txt") paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) {
                return fs::last_write_time(a) < fs::last_write_time(b) ||
                       (fs::last_write_time(a) == fs::last_write_time(b) &&
                        a.string().size() < b.string().size());
              });
    for (const fs::path& p : paths) contents.push_back(ReadFile(p));
    return contents;
  }
  std::string AllLines() const {
    std::string all;
    station_->Log().ForEachLine(
        [&](std::string_view l) { all += std::string(l) + "\r\n"; });
    return all;
  }

  TempFolder folder_;
  reconnect::Clock::time_point now_{};
  FakeLine* line_ = nullptr;
  std::unique_ptr<Station> station_;
  std::vector<SaveReason> reasons_;
  std::vector<std::string> failures_;
  std::vector<std::string> questions_;
  bool closeUnsaved_ = false;
  std::function<bool()> askHook_;  // answers in place of closeUnsaved_
  std::uint64_t memoryCap_ = 0;    // 0: the machine's share
  fs::path byId_;                  // empty: the system's
};

// Files stand for the device nodes, a folder of links for the system's
// stable names: at a reconnect only the run's own adapter is opened, at
// whatever node it comes back; another one at the port's name is said once
// and left closed.
TEST_F(StationTest, AReconnectOpensTheSameDeviceOrNone) {
  const fs::path dev = folder_.path() / "dev";
  byId_ = folder_.path() / "by-id";
  fs::create_directories(dev);
  fs::create_directories(byId_);
  for (const char* node : {"ttyUSB0", "ttyUSB1"}) std::ofstream(dev / node);
  fs::create_symlink(dev / "ttyUSB0", byId_ / "usb-FTDI_A1-if00-port0");
  const fs::path port = folder_.path() / "port";
  fs::create_symlink(dev / "ttyUSB0", port);
  Make(false);
  StationSettings s = station_->Settings();
  s.port = QString::fromStdString(port.string());
  s.language = i18n::lgEnglish;
  station_->SetSettings(s);
  station_->StartCom();
  LoseLine();
  ASSERT_EQ(station_->State(), RunState::kWaiting);

  // Another adapter now answers to the name.
  fs::remove(byId_ / "usb-FTDI_A1-if00-port0");
  fs::remove(port);
  fs::create_symlink(dev / "ttyUSB0", byId_ / "usb-Prolific_B7-if00-port0");
  fs::create_symlink(dev / "ttyUSB0", port);
  line_->open = false;
  for (int i = 0; i < 3; ++i) station_->RetryLine();
  EXPECT_EQ(station_->State(), RunState::kWaiting);
  EXPECT_FALSE(line_->open);
  const std::string all = AllLines();
  const std::string said = " ANOTHER DEVICE 21.01.2010 14:05:09 " +
                           port.string() +
                           ": usb-Prolific_B7-if00-port0, not "
                           "usb-FTDI_A1-if00-port0; not opened";
  EXPECT_NE(all.find(said), std::string::npos) << all;
  EXPECT_EQ(all.find(said), all.rfind(said)) << "said once";

  // The run's own adapter comes back, at another node: opened.
  fs::create_symlink(dev / "ttyUSB1", byId_ / "usb-FTDI_A1-if00-port0");
  fs::remove(port);
  fs::create_symlink(dev / "ttyUSB1", port);
  LineBack();
  EXPECT_TRUE(line_->open);
}

TEST_F(StationTest, StartComSetsTheLineArmsTheTimerAndStopComSavesOnce) {
  Make(false);
  station_->StartCom();
  EXPECT_EQ(line_->port.toStdString(), "COM7");
  EXPECT_EQ(line_->speed, 9600u);
  EXPECT_EQ(line_->bits, 8u);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(station_->State(), RunState::kRunning);
  EXPECT_TRUE(station_->AutoSaveTimer()->isActive());
  EXPECT_EQ(station_->AutoSaveTimer()->interval(), 21600000);
  Chunk(Report('0', 0x0001));
  station_->StopCom();
  EXPECT_FALSE(line_->open);
  EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
  EXPECT_EQ(station_->State(), RunState::kIdle);
  EXPECT_EQ(reasons_, std::vector<SaveReason>{SaveReason::kStopCom});
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0], AllLines());
  EXPECT_FALSE(station_->HasUnsavedLines());
}

// No view at all: the lines of each event and each chunk are in the
// journal as soon as the station has taken them, before anyone is told,
// and the journal's own timer puts them on disk within its second.
TEST_F(StationTest, WithoutAViewTheJournalHoldsEachLineAsItArrives) {
  Make(true);
  std::vector<std::string> told;  // the journal as linesAppended finds it
  const fs::path journal = station_->Journal()->Journal().Path();
  QObject::connect(station_.get(), &Station::linesAppended, station_.get(),
                   [&] { told.push_back(ReadFile(journal)); });
  station_->StartCom();  // the start line
  for (const std::uint16_t bits : {0x00FF, 0x0001, 0x0000}) {
    const std::uint64_t syncs =
        station_->Journal()->Journal().BackgroundSyncs();
    const auto arrived = std::chrono::steady_clock::now();
    Chunk(Report(bits == 0x00FF ? '0' : '1', bits));
    EXPECT_EQ(ReadFile(journal), AllLines());
    EXPECT_EQ(told.back(), AllLines());
    // The sync is due within a second of the write; the deadline here is
    // the machine's, not the journal's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return station_->Journal()->Journal().BackgroundSyncs() > syncs;
        },
        20000));
    std::cout << "synced "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - arrived)
                     .count()
              << " ms after the chunk\n";
  }
  EXPECT_EQ(told.size(), 4u);
  station_->StopCom();
  EXPECT_EQ(ReadFile(journal), "");  // the save took every line
  EXPECT_EQ(Files().back(), told.back());
}

// A line that flaps: with a working journal the lines are safe already and
// a loss saves nothing; without one a loss saves at most once per auto-save
// period (0: once per loss after new lines).
struct LossCase {
  const char* name;
  bool journal;
  const char* period;
  std::vector<std::chrono::seconds> losses;  // each after a new chunk
  std::size_t files;                         // written by the losses
};

class LossSave : public StationTest,
                 public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossSave, SavesOnlyWhatNoJournalKeepsAndAtMostOncePerPeriod) {
  const LossCase& c = GetParam();
  Make(c.journal, c.period);
  station_->StartCom();
  std::uint16_t bits = 0;
  for (const auto at : c.losses) {
    now_ = reconnect::Clock::time_point{} + at;
    Chunk(Report('1', ++bits));
    LoseLine();
    ASSERT_EQ(station_->State(), RunState::kWaiting);
    LineBack();
  }
  EXPECT_EQ(Files().size(), c.files);
  EXPECT_EQ(std::count(reasons_.begin(), reasons_.end(), SaveReason::kLineLost),
            static_cast<std::ptrdiff_t>(c.files));
  // The next save writes every line, the losses' own included.
  station_->StopCom();
  EXPECT_EQ(Files().back(), AllLines());
  EXPECT_TRUE(failures_.empty()) << failures_.front();
}

INSTANTIATE_TEST_SUITE_P(
    Flapping, LossSave,
    ::testing::Values(
        LossCase{"JournalWorking", true, "10", {0s, 3s, 11s, 40s}, 0},
        LossCase{"NoJournalTenSeconds", false, "10", {0s, 3s, 9s, 11s, 25s}, 3},
        LossCase{"NoJournalNoAutoSave", false, "0", {0s, 1s, 2s}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A loss with nothing new since the last save writes no file, journal or
// not.
TEST_F(StationTest, ALossRightAfterASaveWritesNothing) {
  Make(false, "10");
  station_->StartCom();
  station_->Save();
  ASSERT_EQ(Files().size(), 1u);
  LoseLine();
  EXPECT_EQ(Files().size(), 1u);
}

// Closing while data flows: the first save holds what came before it, a
// second only the chunk the reader was still gathering when the port
// closed; each line is in one file only.
TEST_F(StationTest, ClosingARunSavesEachLineOnce) {
  Make(false);
  station_->StartCom();
  Chunk(Report('0', 0x00FF));
  line_->queued.push_back(Report('1', 0x00FE));  // not handed over yet
  line_->gathering = Report('1', 0x00FC);        // handed over at the close
  EXPECT_TRUE(station_->Close());
  EXPECT_EQ(station_->State(), RunState::kClosed);
  EXPECT_FALSE(line_->open);
  EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
  EXPECT_EQ(reasons_, (std::vector<SaveReason>{SaveReason::kClosing,
                                               SaveReason::kClosingRest}));
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0] + files[1], AllLines());
  EXPECT_NE(files[0].find("14:05:09"), std::string::npos);  // the start line
  EXPECT_EQ(files[1].find(" START"), std::string::npos);
  EXPECT_EQ(std::count(files[1].begin(), files[1].end(), '\n'), 1);
  EXPECT_EQ(line_->deliveries, 2);
}

TEST_F(StationTest, ClosingWithNothingNewAfterTheFirstSaveWritesOneFile) {
  Make(true);
  station_->StartCom();
  Chunk(Report('0', 0x00FF));
  EXPECT_TRUE(station_->ClosingSignal(15));
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0], AllLines());
}

TEST_F(StationTest, ClosingIdleWithEverythingSavedWritesNothing) {
  Make(false);
  station_->StartCom();
  station_->StopCom();
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_TRUE(station_->Close());
  EXPECT_EQ(Files().size(), 1u);
}

// The closing's save fails: the answer decides. "Stay" leaves the run as it
// was, reading and auto-saving; "close" ends it.
class ClosingSaveFails : public StationTest,
                         public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingSaveFails, TheAnswerDecides) {
  Make(false);
  // The folder cannot be made: a file stands in its place.
  std::ofstream(folder_.path() / "logs") << "x";
  station_->StartCom();
  closeUnsaved_ = GetParam();
  EXPECT_EQ(station_->Close(), closeUnsaved_);
  EXPECT_EQ(questions_.size(), 1u);
  if (closeUnsaved_) {
    EXPECT_EQ(station_->State(), RunState::kClosed);
    EXPECT_FALSE(line_->open);
    EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
  } else {
    EXPECT_EQ(station_->State(), RunState::kRunning);
    EXPECT_TRUE(line_->open);
    EXPECT_TRUE(station_->AutoSaveTimer()->isActive());
    Chunk(Report('0', 0x0001));  // still read
    EXPECT_TRUE(station_->HasUnsavedLines());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingSaveFails, ::testing::Bool());

// A closing signal while the question is open: asked once more, and the
// answer that closes ends the station; the first question's "stay" then
// changes nothing.
TEST_F(StationTest, AClosingSignalDuringTheQuestionClosesOnce) {
  Make(false);
  std::ofstream(folder_.path() / "logs") << "x";
  station_->StartCom();
  std::vector<bool> answers;
  bool signalled = false;
  QObject::connect(station_.get(), &Station::runStateChanged, station_.get(),
                   [&](RunState, RunState to) {
                     if (to == RunState::kClosed) answers.push_back(true);
                   });
  // The first question: a signal comes while it is open.
  askHook_ = [&] {
    if (signalled) return true;  // the second question: close
    signalled = true;
    EXPECT_TRUE(station_->ClosingSignal(15));
    return false;  // then the first one's answer: stay
  };
  EXPECT_TRUE(station_->Close());
  EXPECT_EQ(station_->State(), RunState::kClosed);
  EXPECT_FALSE(line_->open);
  EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(answers.size(), 1u);  // closed once
}

// Reconnect off: the run ends, the lines (the queued chunk's too) are on
// disk, then the failure is told.
TEST_F(StationTest, AReadFailureWithoutReconnectEndsTheRunSavesThenTells) {
  Make(false);
  StationSettings s = station_->Settings();
  s.reconnect = false;
  station_->SetSettings(s);
  station_->StartCom();
  line_->queued.push_back(Report('0', 0x0003));
  QSignalSpy states(station_.get(), &Station::runStateChanged);
  LoseLine();
  EXPECT_EQ(station_->State(), RunState::kIdle);
  EXPECT_FALSE(line_->open);
  EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
  EXPECT_EQ(reasons_, std::vector<SaveReason>{SaveReason::kReadFailed});
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0], AllLines());
  EXPECT_EQ(failures_,
            std::vector<std::string>{"Reading port COM7 failed: gone"});
  EXPECT_EQ(states.count(), 1);
}

// Start COM at launch waits for a port that may still come, never for one
// that refused a setting, and never with reconnect off.
struct LaunchCase {
  const char* name;
  comm32::ErrorKind kind;
  bool reconnect;
  RunState state;  // after the start
};

class StartAtLaunch : public StationTest,
                      public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(StartAtLaunch, WaitsOnlyForAPortThatMayCome) {
  const LaunchCase& c = GetParam();
  Make(false);
  StationSettings s = station_->Settings();
  s.reconnect = c.reconnect;
  station_->SetSettings(s);
  line_->openFails = ECommsError("Ошибка открытия порта", c.kind);
  if (c.state == RunState::kIdle) {
    EXPECT_THROW(station_->StartComAtLaunch(), ECommsError);
    EXPECT_FALSE(station_->AutoSaveTimer()->isActive());
    EXPECT_EQ(station_->Log().Count(), 0u);
  } else {
    station_->StartComAtLaunch();
    EXPECT_TRUE(station_->RetryTimer()->isActive());
    EXPECT_EQ(station_->Log().Count(), 2u);  // the start and the loss
  }
  EXPECT_EQ(station_->State(), c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StartAtLaunch,
    ::testing::Values(
        LaunchCase{"Missing", comm32::ErrorKind::kPortMissing, true,
                   RunState::kWaiting},
        LaunchCase{"Busy", comm32::ErrorKind::kPortBusy, true,
                   RunState::kWaiting},
        LaunchCase{"SettingRefused", comm32::ErrorKind::kSettingRefused, true,
                   RunState::kIdle},
        LaunchCase{"NotASerialLine", comm32::ErrorKind::kNotASerialLine, true,
                   RunState::kIdle},
        LaunchCase{"MissingReconnectOff", comm32::ErrorKind::kPortMissing,
                   false, RunState::kIdle}),
    [](const auto& info) { return std::string(info.param.name); });

// The Save button and the timer empty the log and the trace only after a
// save that worked.
TEST_F(StationTest, ASaveThatFailsEmptiesNothing) {
  Make(false);
  std::ofstream(folder_.path() / "logs") << "x";
  station_->StartCom();
  QSignalSpy cleared(station_.get(), &Station::viewsCleared);
  EXPECT_ANY_THROW(station_->Save());
  station_->AutoSaveTick();
  EXPECT_EQ(failures_.size(), 1u);
  EXPECT_EQ(cleared.count(), 0);
  EXPECT_EQ(station_->Log().Count(), 1u);
  fs::remove(folder_.path() / "logs");
  station_->AutoSaveTick();
  EXPECT_EQ(cleared.count(), 1);
  EXPECT_EQ(station_->Log().Count(), 0u);
}

// --- The memory cap ---------------------------------------------------------

// Memory dumps whose cells all differ: every cell line is a line of its own.
std::vector<std::string> Dumps(int count) {
  std::vector<std::string> dumps;
  for (int d = 0; d < count; ++d) {
    std::vector<relaysim::MemoryCell> cells(200);
    for (int i = 0; i < 200; ++i) {
      relaysim::MemoryCell& c = cells[static_cast<std::size_t>(i)];
      c.year = 2000 + d / 336;
      c.month = 1 + d / 28 % 12;
      c.day = 1 + d % 28;
      c.hour = i / 60;
      c.minute = i % 60;
      c.bits = static_cast<std::uint16_t>(d * 7 + i);
    }
    const relaysim::Bytes bytes = relaysim::MemoryDumpReport(cells);
    dumps.emplace_back(bytes.begin(), bytes.end());
  }
  return dumps;
}

class MemoryCap : public StationTest {
 protected:
  static constexpr std::uint64_t kCap = 2 << 20;
  // What a station without a cap holds after these chunks.
  std::string Reference(const std::vector<std::string>& chunks) {
    memoryCap_ = std::uint64_t{1} << 34;
    Make(false);
    for (const std::string& c : chunks) Chunk(c);
    const std::string all = AllLines();
    station_.reset();
    memoryCap_ = kCap;
    return all;
  }
  // Feeds the chunks; the most memory the store took after any of them.
  std::size_t Feed(const std::vector<std::string>& chunks) {
    std::size_t most = 0;
    for (const std::string& c : chunks) {
      Chunk(c);
      most = std::max(most, station_->Log().BytesReserved());
    }
    return most;
  }
  // Each file's lines one after the other, the files oldest first.
  std::string FilesInOrder() const {
    std::string all;
    for (const std::string& f : Files()) all += f;
    return all;
  }
};

TEST_F(MemoryCap, IsAShareOfTheMachinesMemoryWithinBounds) {
  constexpr std::uint64_t MiB = 1 << 20;
  EXPECT_EQ(logstore::LogMemoryCapFor(0), 1024 * MiB);
  EXPECT_EQ(logstore::LogMemoryCapFor(256 * MiB), 64 * MiB);
  EXPECT_EQ(logstore::LogMemoryCapFor(8192 * MiB), 1024 * MiB);
  EXPECT_EQ(logstore::LogMemoryCapFor(65536 * MiB), 2048 * MiB);
  Make(false);
  EXPECT_EQ(station_->LogMemoryCap(), logstore::DefaultLogMemoryCap());
}

// With the check box ticked each early save empties the view: every line
// is in exactly one file, in order.
TEST_F(MemoryCap, AFloodIsSavedEarlyAndEachLineIsInExactlyOneFile) {
  const std::vector<std::string> chunks = Dumps(800);
  const std::string all = Reference(chunks);
  ASSERT_GT(all.size(), 4 * kCap);
  Make(true);
  StationSettings s = station_->Settings();
  s.clearAfterSave = true;
  station_->SetSettings(s);
  const std::size_t most = Feed(chunks);
  EXPECT_LE(most, kCap + (2 << 20));
  EXPECT_GE(reasons_.size(), 3u);
  for (SaveReason r : reasons_) EXPECT_EQ(r, SaveReason::kAutoSave);
  station_->Save();
  EXPECT_EQ(FilesInOrder(), all);
  EXPECT_TRUE(failures_.empty());
}

// Unticked: the saves write the whole view, then the oldest saved lines
// leave it with a line saying so; every line is in a file.
TEST_F(MemoryCap, SavedLinesLeaveTheViewOldestFirstWithALineSayingSo) {
  const std::vector<std::string> chunks = Dumps(800);
  const std::string all = Reference(chunks);
  Make(true);
  StationSettings s = station_->Settings();
  s.clearAfterSave = false;
  station_->SetSettings(s);
  QSignalSpy left(station_.get(), &Station::oldLinesLeft);
  const std::size_t most = Feed(chunks);
  EXPECT_LE(most, kCap + (2 << 20));
  ASSERT_GE(left.count(), 2);
  station_->Save();
  const std::string notice =
      i18n::FormatText(i18n::OldLinesLeftFormat[i18n::lgLatvian],
                       {left.at(0).at(0).toString().toStdString(), "2"});
  const std::string files = FilesInOrder();
  EXPECT_NE(files.find(notice + "  21.01.2010 14:05:09\r\n"),
            std::string::npos);
  // Every line shown is in a file, in order, the notices between them.
  std::size_t at = 0;
  for (std::size_t from = 0; from < all.size();) {
    const std::size_t end = all.find("\r\n", from) + 2;
    const std::string line = all.substr(from, end - from);
    const std::size_t found = files.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found;
    from = end;
  }
}

// A save at the cap that fails keeps every line in the view, says so once,
// and tries again only once the store has grown by a quarter.
TEST_F(MemoryCap, NothingUnsavedLeavesWhenTheSaveFails) {
  const std::vector<std::string> chunks = Dumps(300);
  const std::string all = Reference(chunks);
  std::ofstream(folder_.path() / "logs") << "a file where the folder should be";
  Make(true);
  Feed(chunks);
  EXPECT_EQ(AllLines(), all);
  EXPECT_GE(failures_.size(), 1u);
  EXPECT_LE(failures_.size(), 4u);
  EXPECT_GT(station_->Log().BytesReserved(), kCap);
}

}  // namespace
