// What a run does when its line fails with reconnect ticked: it waits for
// the same port to open again, without ending, and the log says when the
// line went, why, and how long it was away.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "comm32/comms_error.h"
#include "i18n/texts.h"

namespace reconnect {

using Clock = std::chrono::steady_clock;

// How often the port is tried while the line is away.
inline constexpr std::chrono::milliseconds kRetryInterval{1000};

// The run's line: open, or away since a moment.
class LineWatch {
 public:
  struct Loss {
    bool save;  // save the log now: it holds lines no loss has saved yet
  };

  void RunStarted();
  void RunEnded();
  // A chunk arrived on the line.
  void DataArrived() { newLines_ = true; }
  // The line failed at `now`; from here on the run waits for it.
  Loss LineLost(Clock::time_point now);
  // The port opened again at `now`; returns how long the line was away.
  Clock::duration LineBack(Clock::time_point now);

  bool Running() const { return running_; }
  bool Waiting() const { return running_ && waiting_; }

 private:
  bool running_ = false;
  bool waiting_ = false;
  // Lines since the run started or since the last loss: a line that keeps
  // failing saves once, not once a second.
  bool newLines_ = false;
  Clock::time_point lostAt_{};
};

// "h:mm:ss", whole seconds rounded up, so that a short gap is never 0:00:00.
std::string AwayText(Clock::duration away);
// Why the line went, in `language`: ours from the failure's kind, the
// system's own reason (`systemReason`) where no text of ours says more.
std::string LineLostReason(comm32::ErrorKind kind,
                           std::string_view systemReason,
                           i18n::Language language);
// `reason` as LineLostReason gives it, in the language of the moment.
// Another device holds the port's name: it is not opened. `found` and
// `expected` are the devices' stable names.
std::string OtherDeviceLine(i18n::Language language, std::string_view date,
                            std::string_view time, std::string_view port,
                            std::string_view found, std::string_view expected);

std::string LineLostLine(i18n::Language language, std::string_view date,
                         std::string_view time, std::string_view port,
                         std::string_view reason);
// A run started at launch on a port that did not open: it waits for the
// port, with the path tried and why it did not open.
std::string PortNotOpenedLine(i18n::Language language, std::string_view date,
                              std::string_view time, std::string_view port,
                              std::string_view reason);
std::string LineBackLine(i18n::Language language, std::string_view date,
                         std::string_view time, std::string_view port,
                         Clock::duration away);

}  // namespace reconnect
