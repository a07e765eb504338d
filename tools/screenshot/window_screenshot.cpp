// Renders the main window to a PNG, as it looks after a control start report
// and a few changes, for the README. Usage: window-screenshot OUT.png
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <cstdio>

#include "app/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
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
  // The log view redraws at most once a frame: let that frame pass.
  QEventLoop settle;
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
