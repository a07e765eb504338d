// Turns what a station reports (its log lines as they are appended, and the
// moments that produce them) into the states and events it publishes: each
// event carries the log lines written for it, each changed input one event
// with its own line. The window and the service connect their station's
// signals to it; it knows no station.
#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mqtt/station_events.h"
#include "mqtt/station_sink.h"

namespace mqtt {

using Names = std::array<std::string, i18n::kInputCount>;

class StationFeed {
 public:
  explicit StationFeed(StationSink& sink) : sink_(sink) {}

  // Every log line, in order, as the station appends it.
  void Line(std::string_view line) { pending_.emplace_back(line); }

  // Start COM, Stop COM (or the window closing). A run waiting for its
  // port counts as a lost line.
  void RunStarted(i18n::Language language);
  // The relay names, given before any report names them.
  void NamesAre(const Names& names) { sink_.SetNames(names); }
  void RunStopped(i18n::Language language);
  void WaitingForLine(const std::string& reason, i18n::Language language);

  // A status report after its lines: '0' start, '1' change, '2' stop; any
  // other kind wrote nothing and changes nothing here either.
  void StatusReport(std::uint8_t kind, const States& states, const Names& names,
                    i18n::Language language);

  // A memory dump: its cells as they are written, then its end.
  void DumpBegun();
  void DumpCellWritten(const DumpCell& cell) { dump_.cells.push_back(cell); }
  void DumpComplete(i18n::Language language);

  void LineLost(const std::string& reason, i18n::Language language);
  void LineBack(i18n::Language language);
  // A save of `lines` lines to `file`; the lines of an earlier run written
  // to `file` at start, told by `text`. Each event says so in its text,
  // after the log's lines that came before it.
  void Saved(const std::string& file, std::size_t lines,
             i18n::Language language);
  void Recovered(const std::string& file, const std::string& text,
                 i18n::Language language);

 private:
  LogEvent Take(EventKind kind, i18n::Language language);
  // Take, with `own` as the event's last line.
  LogEvent TakeWith(EventKind kind, const std::string& own,
                    i18n::Language language);
  void Inputs(const States& states, const Names& names, const QDateTime& at);

  StationSink& sink_;
  std::vector<std::string> pending_;  // lines since the last event
  States reported_{};                 // as the change lines compare them
  States published_{};
  Names publishedNames_;
  std::array<QDateTime, i18n::kInputCount> since_{};
  bool anyPublished_ = false;
  Dump dump_;
};

}  // namespace mqtt
