/*
 * Runs one station as a service, from recovery to exit. Start recovers earlier runs, then builds
 * the event journal and the optional broker link on the station before the line is opened. From
 * then on a one-second timer and the station's signals keep the manager's state line current.
 * Reload swaps settings in place, restarting the run only where it must, and Stop ends the run
 * before the journal is flushed and the broker link closed. Both Stop and a failed start end in
 * finished, which carries the exit status.
 */
#include "service/station_service.h"

#include <QDir>
#include <system_error>

#include "comm32/port_name.h"
#include "i18n/format.h"
#include "i18n/service_texts.h"
#include "i18n/texts.h"
#include "service/broker_link.h"
#include "service/daemon_command_line.h"
#include "service/event_journal.h"
#include "service/service_notify.h"
#include "service/service_status.h"
#include "station/clock_text.h"
#include "station/station.h"

namespace service {

namespace {

// The settings a run takes at its Start COM.
bool SameRun(const StationSettings& a, const StationSettings& b) {
  // Reload restarts a going run only when one of these differs; other settings reach the station
  // without a stop.
  return a.port == b.port && a.speed == b.speed && a.dataBits == b.dataBits &&
         a.autoSavePeriod == b.autoSavePeriod;
}

// As the system writes a path: backslashes on Windows.
std::string Utf8(std::filesystem::path path) {
  const std::u8string text = path.make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

StationService::StationService(ServicePlaces places, StationConfig config,
                               QObject* parent)
    : QObject(parent), places_(std::move(places)), config_(std::move(config)) {
  statusTimer_.setInterval(1000);
  connect(&statusTimer_, &QTimer::timeout, this, [this] {
    NotifyOwed();  // what the manager's full socket refused
    TellStatus();
  });
}

StationService::~StationService() {
  // Both were built on *station_, so they go while it still exists. The broker link goes first
  // because its callback writes through events_.
  broker_.reset();
  events_.reset();  // files what is left while the station is there
}

void StationService::Start() {
  const i18n::Language language = config_.settings.language;
  NotifyStatus(StartingStatus(language));

  // The trace file of the serial line goes where the logs go, as the
  // window's does after its first save, unless the service has a folder of
  // its own for it.
  std::error_code ignored;
  std::filesystem::create_directories(places_.journalFolder, ignored);
  if (!places_.traceFolder.empty())
    std::filesystem::create_directories(places_.traceFolder, ignored);
  QDir::setCurrent(QString::fromStdString(Utf8(
      places_.traceFolder.empty() ? config_.logFolder : places_.traceFolder)));

  station::StationOptions options;
  options.logDirectory = config_.logFolder;
  options.journalFolder = places_.journalFolder;
  // Nobody to ask: the journal keeps what the last save could not write.
  options.askToClose = [this](const std::string&) {
    // Answering true lets the closing go on without a save; the flag makes Stop finish with status
    // 1.
    lastSaveFailed_ = true;
    return true;
  };
  station_ = std::make_unique<station::Station>(std::move(options));
  station_->SetSettings(config_.settings);
  // The lines of earlier runs that ended without saving, before the run;
  // told as the window tells them.
  const station::EarlierRuns earlier = station_->RecoverEarlierRuns();
  const auto tell = [&](Priority priority, const std::string& message,
                        const std::filesystem::path& file) {
    // events_ does not exist yet, so the recovery is written directly, with the station's name
    // filled in here.
    JournalEvent e;
    e.kind = EventKind::kRecovery;
    e.priority = priority;
    e.station = config_.name.toStdString();
    e.message = message;
    e.file = file.empty() ? std::string() : Utf8(file);
    WriteJournalEvent(e);
  };
  for (const station::RecoveredFile& r : earlier.recovered) {
    tell(Priority::kNotice, r.text, r.file);
  }
  for (const std::string& failure : earlier.failures) {
    tell(Priority::kError, failure, {});
  }
  // Made before the broker link, whose callback uses it, and before the run starts.
  events_ =
      std::make_unique<EventJournal>(*station_, config_.name.toStdString());
  connect(station_.get(), &station::Station::runStateChanged, this,
          &StationService::TellStatus);
  // A later good save clears the flag, so the exit status tells of the latest save and not of an
  // earlier failure.
  connect(station_.get(), &station::Station::saved, this,
          [this] { lastSaveFailed_ = false; });
  connect(station_.get(), &station::Station::failed, this,
          [this](station::FailureKind kind) {
            if (kind == station::FailureKind::kSave) lastSaveFailed_ = true;
          });

  if (config_.mqtt.enabled) {
    std::string problem;
    broker_ = StartBrokerLink(
        *station_, config_.mqtt,
        [this](const std::string& text, const mqtt::BrokerStatus& status) {
          // A connection is worth noting; an attempt is not.
          using S = mqtt::BrokerStatus;
          // The tests run in order: a duplicate id is a warning even while the state is connected.
          const Priority priority =
              status.state == S::kAway || status.state == S::kRefused ||
                      status.duplicateId
                  ? Priority::kWarning
              : status.state == S::kConnected ? Priority::kNotice
                                              : Priority::kInfo;
          events_->Write(EventKind::kBroker, priority, text);
        },
        problem);
    // Leaving here means that the line is never opened, READY is never sent and the timer never
    // starts.
    if (!broker_) return Fail(problem, kConfigExitStatus);
  }

  // The broker hears of the recovery before the new run.
  if (broker_) {
    for (const station::RecoveredFile& r : earlier.recovered)
      broker_->Recovered(Utf8(r.file), r.text);
  }

  try {
    station_->StartComAtLaunch();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // Reached only when the start did not throw, so a manager is not told READY for a run that
  // failed to start.
  NotifyReady();
  TellStatus();
  statusTimer_.start();
}

void StationService::Fail(const std::string& message, int status) {
  const std::string why = i18n::FormatText(
      i18n::ServiceCannotStartFormat[config_.settings.language], {message});
  if (events_) {
    events_->Write(EventKind::kFailure, Priority::kError, why);
  } else {
    JournalEvent e;
    e.message = why;
    e.kind = EventKind::kFailure;
    e.priority = Priority::kError;
    e.station = config_.name.toStdString();
    WriteJournalEvent(e);
  }
  emit finished(status);
}

void StationService::Stop(int signalNumber) {
  // Stopped first, so that no tick puts a run state over the stopping line.
  statusTimer_.stop();
  NotifyStopping();
  NotifyStatus(StoppingStatus(config_.settings.language));
  // The run ends before the flush, so that events from its closing are filed too, and before the
  // broker link is taken down.
  if (station_) station_->ClosingSignal(signalNumber);
  if (events_) events_->Flush();
  // The run's end is published; then the broker hears "offline".
  if (broker_) {
    broker_->Stop();
    broker_.reset();
  }
  emit finished(lastSaveFailed_ ? 1 : 0);
}

void StationService::Reload() {
  if (!station_) return;
  const i18n::Language language = station_->Language();
  ConfigReading reading =
      ReadStationConfig(places_.configFile, places_.defaultLogFolder);
  try {
    if (!reading.config) {
      // A refused file changes no setting: the lines are saved, the problem is noted and the run
      // goes on as it was.
      station_->Save();
      events_->Write(EventKind::kConfiguration, Priority::kWarning,
                     i18n::FormatText(i18n::ConfigKeptFormat[language],
                                      {reading.problem}));
      return;
    }
    StationConfig& next = *reading.config;
    // Must be decided before config_ is replaced below. With a new speed during a run, the order
    // is StopCom, SetSettings, StartComAtLaunch; with only the language changed, it is Save, then
    // SetSettings.
    const bool restart =
        station_->RunGoing() && !SameRun(next.settings, config_.settings);
    if (restart) {
      station_->StopCom();  // saves
    } else {
      station_->Save();
    }
    station_->SetSettings(next.settings);
    events_->Write(
        EventKind::kConfiguration, Priority::kNotice,
        std::string(i18n::ServiceReloadedText[next.settings.language]));
    if (next.name != config_.name || next.logFolder != config_.logFolder ||
        next.mqtt != config_.mqtt) {
      events_->Write(
          EventKind::kConfiguration, Priority::kNotice,
          std::string(i18n::ServiceNextStartText[next.settings.language]));
      // These three were handed out in Start and stay in use until the next one. Putting the old
      // values back keeps config_ true to what runs, and another Reload of the same file tells of
      // the difference again.
      next.name = config_.name;
      next.logFolder = config_.logFolder;
      next.mqtt = config_.mqtt;
    }
    // Replaced before the restart: if StartComAtLaunch throws, the next Reload compares with the
    // settings the station already has.
    config_ = next;
    if (restart) station_->StartComAtLaunch();
  } catch (const std::exception& e) {
    events_->Write(EventKind::kFailure, Priority::kError, e.what());
  }
  TellStatus();
}

void StationService::TellStatus() {
  if (!station_) return;
  const i18n::Language language = station_->Language();
  std::string status;
  // Waiting is tested first, so it is what shows even if the run also counts as going.
  if (station_->WaitingForLine()) {
    status = WaitingStatus(
        comm32::SystemPortName(station_->Line().Port().toStdString()),
        language);
  } else if (station_->RunGoing()) {
    status = LineOkStatus(events_->LinesSinceSave(), language);
  } else {
    status = std::string(i18n::ServiceRunStoppedText[language]);
  }
  // The timer asks every second, but the manager gets a message only when the text differs from
  // the last one sent from here.
  if (status != status_) {
    status_ = status;
    NotifyStatus(status);
  }
}

}  // namespace service
