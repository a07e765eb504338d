/*
 * Turns the recorder's configuration and broker login into a running web service, and the
 * recorder's figures into Prometheus text. StartWebSide fills the settings, builds the side and
 * starts it, handing it out only when that worked. From then on each SetStats call renders the
 * figures on the caller's thread and leaves the finished text with the service, which returns it
 * when metrics are asked for.
 */
#include "recorder/web_side.h"

#include "recorder/message_reader.h"
#include "recorder/web_service.h"
#include "recorder/web_store_history.h"

namespace recorder {
namespace {

class RunningWebSide : public WebSide {
 public:
  RunningWebSide(const RecorderConfig& config, WebSettings settings)
      : history_(config.database, config.soeWindowMs),
        service_(std::move(settings)) {
    service_.SetHistory(&history_);
  }
  bool Start(std::string& problem) { return service_.Start(problem); }
  void SetStats(const RecorderStats& stats, std::uint64_t overflowed) override {
    service_.SetRecorderMetrics(RecorderMetrics(stats, overflowed));
  }
  std::string Url() const override { return service_.Url(); }

 private:
  // Declared before service_, which holds a pointer to it: members are destroyed in reverse order,
  // so the service stops before the history it reads goes away.
  StoreHistory history_;
  WebService service_;
};

}  // namespace

std::unique_ptr<WebSide> StartWebSide(const RecorderConfig& config,
                                      const BrokerLogin& login,
                                      std::string& problem) {
  auto listen = ParseListen(config.listen.toStdString(), problem);
  if (!listen) return nullptr;
  listen->tlsCertificate = config.tlsCertificate.toStdString();
  listen->tlsKey = config.tlsKey.toStdString();
  WebSettings settings;
  settings.listen = *listen;
  settings.broker.host = login.host;
  settings.broker.port = login.port;
  settings.broker.caFile = login.caFile;
  settings.broker.certFile = login.certFile;
  settings.broker.keyFile = login.keyFile;
  settings.broker.user = login.user;
  settings.broker.password = login.password;
  settings.prefix = config.mqtt.prefix;
  settings.accountsFile = config.accounts;
  auto side = std::make_unique<RunningWebSide>(config, std::move(settings));
  // Start is not part of WebSide, hence the concrete type until here. On failure side is destroyed
  // on return, and the service's destructor stops whatever had been started.
  if (!side->Start(problem)) return nullptr;
  return side;
}

int RunPasswdCommand(const std::string& file, const std::string& name) {
  return RunPasswd(file, name);
}

std::string RecorderMetrics(const RecorderStats& s, std::uint64_t overflowed) {
  std::string m;
  auto family = [&m](const char* name, const char* type, const char* help) {
    m += std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' +
         type + '\n';
  };
  family("relay_recorder_messages", "counter",
         "Broker messages the recorder took, by outcome.");
  // Overflowed messages count as refused too: with 2 overflowed and refusals of 1 and 3 the total
  // is 6, which equals the sum over the reasons written below, overflow included.
  std::uint64_t refused = overflowed;
  for (const std::uint64_t n : s.refused) refused += n;
  for (const auto& [outcome, n] :
       {std::pair{"stored", s.stored}, std::pair{"duplicate", s.duplicates},
        std::pair{"state", s.states}, std::pair{"refused", refused}})
    m += std::string("relay_recorder_messages_total{outcome=\"") + outcome +
         "\"} " + std::to_string(n) + '\n';
  family("relay_recorder_bad_messages", "counter",
         "Broker messages refused before storage, by reason.");
  for (int r = 0; r < kRefusalCount; ++r)
    m += std::string("relay_recorder_bad_messages_total{reason=\"") +
         RefusalName(static_cast<Refusal>(r)) + "\"} " +
         std::to_string(s.refused[static_cast<std::size_t>(r)]) + '\n';
  m += "relay_recorder_bad_messages_total{reason=\"overflow\"} " +
       std::to_string(overflowed) + '\n';
  family("relay_recorder_gaps_open", "gauge",
         "Runs of stations with events still missing.");
  m += "relay_recorder_gaps_open " + std::to_string(s.openGaps) + '\n';
  family("relay_recorder_stations", "gauge", "Stations the recorder knows.");
  m += "relay_recorder_stations " + std::to_string(s.stations) + '\n';
  family("relay_recorder_db_write_seconds", "histogram",
         "How long each write to the database took.");
  // Prometheus reads buckets as cumulative and the counts are written as they stand, so
  // writeBuckets[i] has to hold every write up to its bound, not just those since the bound
  // before.
  for (std::size_t i = 0; i < s.writeBuckets.size(); ++i) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", RecorderStats::kWriteSeconds[i]);
    m += std::string("relay_recorder_db_write_seconds_bucket{le=\"") + bound +
         "\"} " + std::to_string(s.writeBuckets[i]) + '\n';
  }
  // The +Inf bucket and the count below both come from writes, as the format needs them equal.
  m += "relay_recorder_db_write_seconds_bucket{le=\"+Inf\"} " +
       std::to_string(s.writes) + '\n';
  char sum[48];
  std::snprintf(sum, sizeof sum, "%.6f", s.writeSeconds);
  m += std::string("relay_recorder_db_write_seconds_sum ") + sum + '\n';
  m += "relay_recorder_db_write_seconds_count " + std::to_string(s.writes) +
       '\n';
  return m;
}

}  // namespace recorder
