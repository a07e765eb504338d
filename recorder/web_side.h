// relay-recorder's page and API, started beside the recording when
// `[recorder] listen` is set. A build without cpp-httplib has none: then a
// listen setting is refused with a message, never silently ignored.
#pragma once

#include <memory>
#include <string>

#include "recorder/broker_client.h"
#include "recorder/recorder.h"
#include "recorder/recorder_config.h"

namespace recorder {

class WebSide {
 public:
  virtual ~WebSide() = default;
  // The recorder's own figures for /metrics; on the recorder's thread.
  virtual void SetStats(const RecorderStats& stats,
                        std::uint64_t overflowed) = 0;
  virtual std::string Url() const = 0;
};

// Null with `problem` when it cannot start (the address, the TLS files,
// the accounts file, or no HTTP in this build).
std::unique_ptr<WebSide> StartWebSide(const RecorderConfig& config,
                                      const BrokerLogin& login,
                                      std::string& problem);

// `relay-recorder passwd FILE NAME`; its exit status.
int RunPasswdCommand(const std::string& file, const std::string& name);

// The recorder's figures in the Prometheus text format.
std::string RecorderMetrics(const RecorderStats& stats,
                            std::uint64_t overflowed);

}  // namespace recorder
