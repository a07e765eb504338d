// A station that only publishes, as a process of its own, so that a test can
// kill it: publishes to the broker on 127.0.0.1 at the port given, as the
// station given, prints "connected" once the broker has it, then publishes
// one change event for each line read from standard input.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>

#include "mqtt/publisher.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  mqtt::Config config;
  config.enabled = true;
  config.host = QStringLiteral("127.0.0.1");
  config.port = std::atoi(argv[1]);
  config.station = QString::fromLocal8Bit(argv[2]);
  mqtt::Publisher publisher(config);
  QObject::connect(
      &publisher, &mqtt::Publisher::statusChanged, &app,
      [](const mqtt::BrokerStatus& s) {
        if (s.state == mqtt::BrokerStatus::kConnected) {
          std::puts("connected");
          std::fflush(stdout);
        }
      },
      Qt::QueuedConnection);
  publisher.SetLine({mqtt::LineState::kOk, ""});
  if (!publisher.Start().empty()) return 1;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) return app.quit();
    mqtt::LogEvent e;
    e.at = QDateTime::currentDateTime();
    e.text = line;
    publisher.Publish(e);
  });
  return app.exec();
}
