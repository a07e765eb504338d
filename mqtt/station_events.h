// What a station tells the plant's broker: its line, its inputs, its log
// events and its last memory dump, as plain values. A station's signals are
// turned into these by a thin adapter, so the publisher knows no station.
#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/texts.h"

namespace mqtt {

// Indexed 0..15 for inputs 1..16; each entry is 1 or 0.
using States = std::array<int, i18n::kInputCount>;

enum class LineState { kIdle, kOk, kLost };

struct LineStatus {
  LineState state = LineState::kIdle;
  std::string reason;  // why the line was lost, UTF-8

  bool operator==(const LineStatus&) const = default;
};

// One input as the last status report left it.
struct InputStatus {
  int input = 1;  // 1..16
  int state = 0;
  std::string name;  // the relay name, exactly as typed
  QDateTime since;   // when it took this state

  bool operator==(const InputStatus&) const = default;
};

enum class EventKind {
  kRunStart,      // Start COM
  kRunStop,       // Stop COM, or the window closing
  kControlStart,  // the device starts control: a full listing
  kControlStop,   // the device ends control: a full listing
  kChange,        // one input changed
  kLineLost,
  kLineBack,
  kSave,      // the log was saved to a file
  kRecovery,  // unsaved lines of an earlier run were written to a file
  kDump,      // a memory dump was written
  kOverflow,  // events were left out while the broker was away
};

// One log event: what the log wrote (its lines, in the language of the
// moment) and the fields a program reads instead of the text.
struct LogEvent {
  EventKind kind = EventKind::kChange;
  QDateTime at;
  std::string text;  // the event's log lines, joined by "\n"
  i18n::Language language = i18n::lgEnglish;
  int input = 0;     // kChange: 1..16
  int state = 0;     // kChange: the new state
  std::string name;  // kChange: the relay name
  bool hasStates = false;
  States states{};         // kControlStart, kControlStop: the listing
  std::string detail;      // kLineLost: the reason; kSave, kRecovery: the file
  std::int64_t count = 0;  // kOverflow: how many were left out; kSave: lines
};

// One cell of a memory dump, its bytes as received.
struct DumpCell {
  std::uint8_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  States states{};
};

struct Dump {
  QDateTime at;  // when the report arrived
  std::vector<DumpCell> cells;
};

}  // namespace mqtt
