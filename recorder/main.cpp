// relay-recorder: every station's events and states from the plant's
// broker into one database, and the queries on it.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <iostream>

#include "i18n/format.h"
#include "i18n/recorder_texts.h"
#include "mqtt/mqtt_config.h"
#include "recorder/broker_client.h"
#include "recorder/command_line.h"
#include "recorder/queries.h"
#include "recorder/recorder.h"
#include "recorder/recorder_config.h"
#include "recorder/service_notify.h"
#include "recorder/stop_signals.h"
#include "recorder/web_side.h"

namespace recorder {
namespace {

// Messages go to stderr, so that standard output carries only a query's results.
void Print(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

// Runs one query and returns the exit status: 2 for a bad format or time, 74 when the store or the
// output fails. The store is opened first, so a database error is reported ahead of a mistyped
// option.
int Query(const CommandLine& line, const RecorderConfig& config) {
  std::unique_ptr<Store> store;
  try {
    OpenOptions options;
    options.readOnly = true;
    store = OpenStore(config.database, options);
  } catch (const StoreError& e) {
    Print(QString::fromStdString(e.what()));
    return kDatabaseExitStatus;
  }
  OutputFormat format = OutputFormat::kText;
  if (line.format == u"csv")
    format = OutputFormat::kCsv;
  else if (line.format == u"json")
    format = OutputFormat::kJson;
  else if (line.format != u"text") {
    Print(QString::fromStdString(
        i18n::FormatText(i18n::RecorderNotFormatFormat[config.language],
                         {"--format", line.format.toStdString()})));
    return kUsageExitStatus;
  }
  // An absent option counts as success and leaves `ms` empty; only text that cannot be read as a
  // time is reported and gives false.
  auto time = [&](const char* option, const std::optional<QString>& text,
                  std::optional<std::int64_t>& ms) {
    if (!text) return true;
    ms = ParseTime(*text);
    if (ms) return true;
    Print(QString::fromStdString(
        i18n::FormatText(i18n::RecorderNotTimeFormat[config.language],
                         {option, text->toStdString()})));
    return false;
  };
  HistoryQuery query;
  if (!time("--from", line.from, query.fromMs) ||
      !time("--to", line.to, query.toMs))
    return kUsageExitStatus;
  if (line.station) query.station = line.station->toStdString();
  // From here std::cout buffers separately from C stdio, so it is flushed explicitly before an
  // error is printed and before its state is checked.
  std::ios::sync_with_stdio(false);
  try {
    switch (line.action) {
      case CommandLine::Action::kHistory:
        WriteHistory(*store, query, format, std::cout);
        break;
      case CommandLine::Action::kSoe:
        // Both times are set here: ParseCommandLine refuses soe without them, and a time that did
        // not parse has already returned.
        WriteSoe(*store, *query.fromMs, *query.toMs, config.soeWindowMs, format,
                 config.language, std::cout);
        break;
      // Main sends only the three query actions here, so this is gaps.
      default:
        WriteGaps(*store, format, config.language, std::cout);
        break;
    }
  } catch (const StoreError& e) {
    std::cout.flush();
    Print(QString::fromStdString(e.what()));
    return kDatabaseExitStatus;
  }
  // A full disk or closed pipe may show only when the buffer is written, so the flush must come
  // before good().
  std::cout.flush();
  return std::cout.good() ? 0 : kDatabaseExitStatus;
}

// The refused figure adds the messages dropped while waiting to the counts of every refusal
// reason.
std::string StatusLine(const RecorderStats& s, std::uint64_t overflowed) {
  std::uint64_t refused = overflowed;
  for (const std::uint64_t n : s.refused) refused += n;
  return std::to_string(s.stored) + " events stored, " +
         std::to_string(s.stations) + " stations, " +
         std::to_string(s.openGaps) + " gaps open, " + std::to_string(refused) +
         " messages refused";
}

// Brings up the recorder, then the broker client, then the optional web side, and runs the event
// loop until a stop is asked for. Each setup failure prints its reason and returns before the
// service is reported ready.
int Record(const RecorderConfig& config) {
  BrokerLogin login;
  login.host = config.mqtt.host;
  login.port = config.mqtt.effectivePort();
  login.clientId = config.clientId;
  login.caFile = config.mqtt.caFile;
  login.certFile = config.mqtt.certFile;
  login.keyFile = config.mqtt.keyFile;
  login.user = config.mqtt.user;
  // Without a password file the password stays unset, which is distinct from an empty one. An
  // unreadable file ends the run before the database is opened.
  if (!config.mqtt.passwordFile.isEmpty()) {
    mqtt::Problem problem{};
    login.password = mqtt::ReadPasswordFile(config.mqtt.passwordFile, problem);
    if (!login.password) {
      Print(
          QString::fromStdString(mqtt::ProblemText(config.language, problem)));
      return kConfigExitStatus;
    }
  }

  RecorderOptions options;
  options.prefix = config.mqtt.prefix.toUtf8();
  options.database = config.database;
  options.keepDays = config.keepDays;
  options.maxStations = std::size_t(config.maxStations);
  options.language = config.language;
  Recorder recorder(options);
  // Connected before Open, so that anything said while opening is printed.
  QObject::connect(&recorder, &Recorder::Say, &Print);
  std::string problem;
  if (!recorder.Open(problem)) {
    Print(QString::fromStdString(problem));
    return kDatabaseExitStatus;
  }

  // Declared after the recorder and so destroyed before it. Its signals are connected before
  // Start, so that no early message or connection change goes unheard.
  BrokerClient client(login, config.mqtt.prefix, BrokerClient::Bounds{});
  QObject::connect(&client, &BrokerClient::Received, &recorder,
                   &Recorder::Take);
  QObject::connect(&recorder, &Recorder::Ask, &client, &BrokerClient::Publish);
  const std::string broker = config.mqtt.brokerName().toStdString();
  QObject::connect(
      &client, &BrokerClient::ConnectionChanged, &recorder,
      [&recorder, &config, broker](bool connected, const QString& detail) {
        if (connected) {
          Print(QString::fromStdString(i18n::FormatText(
              i18n::RecorderBrokerConnectedFormat[config.language], {broker})));
          recorder.Connected();
        } else {
          // The recorder is told of every loss, even one without a detail; only the printed line
          // depends on the detail.
          recorder.Disconnected();
          if (!detail.isEmpty())
            Print(QString::fromStdString(i18n::FormatText(
                i18n::RecorderBrokerLostFormat[config.language],
                {broker, detail.toStdString()})));
        }
      });
  if (!client.Start()) {
    Print(client.Problem());
    return kConfigExitStatus;
  }

  // The page and the API, when asked for: they read the database through
  // a connection of their own and the broker through a client of their
  // own, so serving them never slows recording.
  std::unique_ptr<WebSide> web;
  if (!config.listen.isEmpty()) {
    std::string why;
    web = StartWebSide(config, login, why);
    if (!web) {
      Print(QString::fromStdString(i18n::FormatText(
          i18n::RecorderWebFailedFormat[config.language], {why})));
      // The broker client is already running at this point and has to be stopped on this way out
      // as well.
      client.Stop();
      return kConfigExitStatus;
    }
    Print(QString::fromStdString(i18n::FormatText(
        i18n::RecorderWebStartedFormat[config.language], {web->Url()})));
  }
  QTimer figures;
  if (web) {
    QObject::connect(&figures, &QTimer::timeout, [&] {
      web->SetStats(recorder.Stats(), client.Overflowed());
    });
    figures.start(1000);
    // Sets the first figures at once instead of leaving the web side without any until the timer's
    // first second has passed.
    web->SetStats(recorder.Stats(), client.Overflowed());
  }

  StopSignals stops;
  // quit() only ends exec(); the orderly shutdown is the code after it.
  QObject::connect(&stops, &StopSignals::StopAsked, qApp, [&] {
    NotifyStopping();
    QCoreApplication::quit();
  });
  QTimer watchdog;
  if (const auto period = WatchdogPeriod()) {
    QObject::connect(&watchdog, &QTimer::timeout, [] { NotifyWatchdog(); });
    // Half the period leaves room for a late beat: with a period of 30 seconds one is sent every
    // 15. The timer runs on this event loop, so a blocked main thread stops the beats.
    watchdog.start(*period / 2);
  }
  QTimer status;
  QObject::connect(&status, &QTimer::timeout, [&] {
    NotifyStatus(StatusLine(recorder.Stats(), client.Overflowed()));
  });
  status.start(10'000);
  // Sent only once everything above is up, so whatever waits for this service does not go ahead
  // too early.
  NotifyReady();
  NotifyStatus(StatusLine(recorder.Stats(), client.Overflowed()));
  const int result = QCoreApplication::exec();
  // exec() has returned, so the timers that use `web` no longer fire and it can go. The client
  // stops before the flush, so that no new message comes in behind it.
  web.reset();
  client.Stop();
  recorder.Flush();
  return result;
}

int Main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("relay-recorder"));
  QCoreApplication::setApplicationVersion(
      QStringLiteral(RELAY_MONITOR_VERSION));
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    // Help, version, passwd and errors are settled before the configuration is read, so they work
    // without one.
    case CommandLine::Action::kHelp:
      std::cout << UsageText().toStdString();
      return 0;
    case CommandLine::Action::kVersion:
      std::cout << "relay-recorder " << RELAY_MONITOR_VERSION << '\n';
      return 0;
    case CommandLine::Action::kPasswd:
      // ParseCommandLine has made sure that there are exactly two operands.
      return RunPasswdCommand(line.operands[0].toStdString(),
                              line.operands[1].toStdString());
    case CommandLine::Action::kError:
      Print(QStringLiteral("relay-recorder: ") + line.error);
      Print(UsageText());
      return kUsageExitStatus;
    default:
      break;
  }
  // The path can be empty only when recording; a query without --config has already been refused.
  const RecorderConfigReading reading = ReadRecorderConfig(line.config);
  if (!reading.config) {
    Print(QString::fromStdString(reading.problem));
    return kConfigExitStatus;
  }
  if (line.action == CommandLine::Action::kRecord)
    return Record(*reading.config);
  return Query(line, *reading.config);
}

}  // namespace
}  // namespace recorder

int main(int argc, char* argv[]) { return recorder::Main(argc, argv); }
