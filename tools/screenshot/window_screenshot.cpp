// Renders the main window to a PNG, as it looks after a control start report
// and a few changes, for the README; with a second file, the timeline window
// after half an hour of reports with a lost line and a pause between two
// runs; with a third, the window during an outage of its line (a real
// pseudo-terminal whose device end hangs up).
// Usage: window-screenshot OUT.png [TIMELINE.png [OUTAGE.png]]
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <cstdio>

#include "app/Unit1.h"
#include "app/states_display.h"
#include "app/timeline_window.h"
#include "tests/support/pty_pair.h"
#include "timeline/civil_time.h"

namespace {

void Settle() {
  // The log view redraws at most once a frame: let that frame pass.
  QEventLoop settle;
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();
}

ClockText ClockAt(timeline::Seconds at) {
  const timeline::CivilTime c = timeline::CivilOf(at);
  ClockText text;
  text.moment.tm_year = c.year - 1900;
  text.moment.tm_mon = c.month - 1;
  text.moment.tm_mday = c.day;
  text.moment.tm_hour = c.hour;
  text.moment.tm_min = c.minute;
  text.moment.tm_sec = c.second;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", c.day, c.month, c.year);
  text.date = buf;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  text.time = buf;
  return text;
}

bool SaveTimeline(const char* path) {
  const timeline::Seconds start = timeline::SecondsOf(2010, 1, 21, 14, 0, 0);
  timeline::Seconds now = start;
  WindowOptions options;
  options.clock = [&now] { return ClockAt(now); };
  TForm1 form(options);
  StatesDisplay& states = *form.States();
  states.RunStarted();
  // A report every 20 s; a few inputs change now and then.
  std::uint16_t bits = 0x0f00;
  std::uint32_t seed = 7;
  for (int i = 0; i <= 90; ++i) {
    now = start + 20 * i;
    if (i == 60) {
      states.RunStopped();
      continue;
    }
    if (i == 66) states.RunStarted();
    if (i >= 60 && i < 66) continue;
    if (i == 24) states.LineLost();
    if (i == 30) states.LineBack();
    if (i >= 24 && i < 30) continue;
    seed = seed * 1103515245u + 12345u;
    if (i % 3 == 0)
      bits ^= static_cast<std::uint16_t>(1u << ((seed >> 16) % 16));
    const std::uint8_t report[3] = {
        i == 0 || i == 66 ? std::uint8_t{'0'} : std::uint8_t{'1'},
        static_cast<std::uint8_t>(bits & 0xff),
        static_cast<std::uint8_t>(bits >> 8)};
    form.Comm321ReceiveData(report, 3);
  }
  now = start + 1860;
  TimelineWindow* window = states.Window();
  window->resize(960, 520);
  window->show();
  window->RunView()->ShowSpan(static_cast<double>(start - 60),
                              static_cast<double>(now + 30));
  Settle();
  return window->grab().save(QString::fromLocal8Bit(path));
}

// Waits, with the window's events going on, until `done`; false after 10 s.
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    QEventLoop wait;
    QTimer::singleShot(50, &wait, &QEventLoop::quit);
    wait.exec();
  }
  return done();
}

bool SaveOutage(const char* path) {
  // Named before the current folder changes below.
  const QString out =
      QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath();
  WindowOptions options;
  options.clock = [] {
    return ClockAt(timeline::SecondsOf(2010, 1, 21, 14, 5, 9));
  };
  // Saves and the serial trace file go to a folder of their own, removed
  // again.
  const QString logs =
      QDir::temp().filePath(QStringLiteral("relay-screenshot-%1")
                                .arg(QCoreApplication::applicationPid()));
  QDir().mkpath(logs);
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(logs);
  options.logDirectory = (logs + QStringLiteral("/kelmira")).toStdString();
  PtyPair line;
  bool saved = false;
  {
    TForm1 form(options);
    form.Edit9->setText(QString::fromStdString(line.SlavePath()));
    form.show();
    form.Button1->click();
    int reported = 0;
    QObject::connect(&form.Station(), &station::Station::statusReported, &form,
                     [&reported] { ++reported; });
    const std::uint8_t reports[][3] = {
        {'0', 0x0f, 0x00}, {'1', 0x0e, 0x00}, {'1', 0x0e, 0x80}};
    for (const auto& report : reports) {
      const int before = reported;
      line.Write(report, 3);
      if (!WaitFor([&] { return reported > before; })) break;
    }
    line.CloseMaster();
    if (WaitFor([&] { return form.Station().WaitingForLine(); })) {
      Settle();
      saved = form.grab().save(out);
    }
    form.Button2->click();
  }
  QDir::setCurrent(cwd);
  QDir(logs).removeRecursively();
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [TIMELINE.png [OUTAGE.png]]\n",
                 argv[0]);
    return 2;
  }
  WindowOptions options;
  options.clock = [] { return ClockText{"21.01.2010", "14:05:09"}; };
  TForm1 form(options);
  const std::uint8_t reports[][3] = {{'0', 0x0f, 0x00},
                                     {'1', 0x0e, 0x00},
                                     {'1', 0x0e, 0x80},
                                     {'1', 0x0f, 0x80}};
  for (const auto& report : reports) form.Comm321ReceiveData(report, 3);
  form.show();
  Settle();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc > 2 && !SaveTimeline(argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc > 3 && !SaveOutage(argv[3])) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
