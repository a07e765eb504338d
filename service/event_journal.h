// A station's log as the system journal gets it: every line of the log one
// entry, MESSAGE= the line as the log holds it, with the fields of what it
// tells (an input's change, the device's control start and stop, a lost or
// returning line, a memory dump), and the station's events that write no
// line (saves, the run's stop, failures) as entries of their own.
//
// The station tells what a line was only after appending it (its report's
// signal, the lost line's), so lines are filed once the event that made them
// is over, in the order the log holds them, and always before the entries
// of a save or a failure that follow them.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "decoder/decoder_host.h"
#include "service/system_journal.h"
#include "station/station.h"

namespace service {

class EventJournal : public QObject {
  Q_OBJECT

 public:
  using Sink = std::function<void(const JournalEvent&)>;

  EventJournal(station::Station& station, std::string stationName,
               Sink sink = WriteJournalEvent, QObject* parent = nullptr);
  ~EventJournal() override;

  // An entry of the service's own, after the lines before it.
  void Write(EventKind kind, Priority priority, const std::string& message,
             const std::string& file = {});
  // Files the lines not filed yet.
  void Flush();

  void SetStationName(std::string name) { stationName_ = std::move(name); }
  // Lines the log got since its last save.
  std::uint64_t LinesSinceSave() const { return sinceSave_; }

 private:
  struct Mark {
    EventKind kind = EventKind::kLine;
    Priority priority = Priority::kInfo;
    std::optional<int> input;
    std::optional<int> state;
    bool skip = false;  // a separator line, no event
  };
  void LinesAppended();
  void StatusReported(std::uint8_t kind, const decoder::InputStates& states);
  void RunStateChanged(station::RunState from, station::RunState to);
  void MarkLast(EventKind kind, Priority priority);
  JournalEvent Entry(EventKind kind, Priority priority,
                     std::string message) const;

  station::Station& station_;
  std::string stationName_;
  Sink sink_;
  QTimer flushSoon_;
  std::size_t filed_ = 0;  // lines of the log filed
  std::map<std::size_t, Mark> marks_;
  decoder::InputStates reported_{};  // as the log last told them
  std::optional<std::size_t> dumpFrom_;
  bool startLineDue_ = false;
  std::uint64_t sinceSave_ = 0;
};

}  // namespace service
