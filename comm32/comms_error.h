// The serial component's failures: the message shown to the operator, and
// what kind of failure it was, so that a decision (wait for a port that is
// not there yet) or a text in another language never reads the message.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace comm32 {

enum class ErrorKind {
  kPortMissing,     // no such device
  kPortBusy,        // another program holds it
  kOpenFailed,      // it is there but did not open as a serial line
  kNotASerialLine,  // it opens, but it is no character device
  kSettingRefused,  // the driver refused the speed or the data bits
  kReadFailed,      // reading failed during a run
  kHangUp,          // the line hung up during a run
  kOther,           // the port is open already, no reader thread
};

// Whether a run started unattended waits for a port that failed so: the
// failures of a port that may come (plugged in later, freed by another
// program), never a wrong setting.
inline bool MayComeLater(ErrorKind kind) {
  return kind == ErrorKind::kPortMissing || kind == ErrorKind::kPortBusy ||
         kind == ErrorKind::kOpenFailed;
}

// Why a port did not open, as the operator is told it; finer than the kind,
// which decides what the run does.
enum class OpenCause {
  kUnknown,
  kMissing,       // no such device
  kInUse,         // another program has it open
  kLocked,        // another program holds its exclusive lock
  kAccessDenied,  // the user may not open it
};

}  // namespace comm32

class ECommsError : public std::runtime_error {
 public:
  explicit ECommsError(const std::string& message,
                       comm32::ErrorKind kind = comm32::ErrorKind::kOther,
                       std::string opened = {}, std::string systemReason = {},
                       comm32::OpenCause cause = comm32::OpenCause::kUnknown)
      : std::runtime_error(message),
        kind_(kind),
        opened_(std::move(opened)),
        systemReason_(std::move(systemReason)),
        cause_(cause) {}
  comm32::ErrorKind Kind() const { return kind_; }
  comm32::OpenCause Cause() const { return cause_; }
  // The port's name as given to the system, and the system's own words for
  // the failure (English); empty where there is none.
  const std::string& Opened() const { return opened_; }
  const std::string& SystemReason() const { return systemReason_; }

 private:
  comm32::ErrorKind kind_;
  std::string opened_;
  std::string systemReason_;
  comm32::OpenCause cause_;
};
