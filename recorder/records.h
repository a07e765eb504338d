// What the recorder keeps: a station's events and the changes of its
// retained states, as plain values in UTF-8, between the broker's messages
// and the database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

// One event as its station published it. (station, run, seq) names it for
// ever: the same event replayed or delivered twice is still one event.
struct Event {
  std::string station;
  std::string run;
  std::int64_t seq = 0;
  std::int64_t timeMs = 0;   // milliseconds since 1970 UTC
  int utcOffsetSeconds = 0;  // the station's offset from UTC at that moment
  std::string kind;          // "change", "runStart", ...
  int input = 0;             // change: 1..16; 0 for other kinds
  int state = -1;            // change: the new state; -1 for other kinds
  std::string language;      // "lv", "ru", "en"
  std::string text;          // the log's lines, exactly as logged
  std::string extra;         // the kind's other fields, as a JSON object
                             // ("" when there are none)
};

// One retained state of a station as it changed: status ("online",
// "offline"), line ("ok", "lost: ..."), input/<n> (its JSON).
struct StateChange {
  std::string station;
  std::string topic;  // "status", "line", "input/7"
  std::int64_t timeMs = 0;
  std::string value;
};

// Seqs first..last of one run, both included.
struct SeqRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool operator==(const SeqRange&) const = default;
};

// Events of a run that the recorder has not stored although later ones are.
struct Gap {
  std::string station;
  std::string run;
  SeqRange missing;
};

}  // namespace recorder
