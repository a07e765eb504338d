// Renders the main window to a PNG, as it looks after a control start report
// and a few changes, for the README; with a second file, the timeline window
// after half an hour of reports with a pause between two runs.
// Usage: window-screenshot OUT.png [TIMELINE.png]
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <cstdio>

#include "app/Unit1.h"
#include "app/states_display.h"
#include "app/timeline_window.h"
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
  TForm1 form;
  form.SetClock([&now] { return ClockAt(now); });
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

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [TIMELINE.png]\n", argv[0]);
    return 2;
  }
  TForm1 form;
  form.SetClock([] { return ClockText{"21.01.2010", "14:05:09"}; });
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
  return 0;
}
