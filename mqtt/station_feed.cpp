/*
 * Turns what happens at a station into log events and current states for a sink. Log lines wait in
 * pending_ until the next event takes them as its text, so they must be there before the call that
 * reports what they describe. Two memories of the inputs are kept apart: reported_ decides which
 * change events a report yields, while published_, with its names and times, decides which input
 * states are handed on.
 */
#include "mqtt/station_feed.h"

#include "i18n/format.h"
#include "i18n/mqtt_texts.h"

namespace mqtt {
namespace {

// The separator depends on the text so far, not on the position: {"a", "b"} gives "a\nb", but {"",
// "b"} gives just "b".
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

// Empties pending_, so a line goes out with one event only; with nothing pending the text is
// empty.
LogEvent StationFeed::Take(EventKind kind, i18n::Language language) {
  LogEvent e;
  e.kind = kind;
  e.at = QDateTime::currentDateTimeUtc();
  e.language = language;
  e.text = Joined(pending_);
  pending_.clear();
  return e;
}

// The pending lines come first, since they were logged before the event's own text.
LogEvent StationFeed::TakeWith(EventKind kind, const std::string& own,
                               i18n::Language language) {
  LogEvent e = Take(kind, language);
  if (!e.text.empty()) e.text += '\n';
  e.text += own;
  return e;
}

void StationFeed::RunStarted(i18n::Language language) {
  reported_ = {};  // Start COM resets what the change lines compare with
  sink_.Publish(Take(EventKind::kRunStart, language));
  sink_.SetLine({LineState::kOk, {}});
}

void StationFeed::RunStopped(i18n::Language language) {
  // A stop writes no line of the log: the event says it in its own.
  LogEvent e = Take(EventKind::kRunStop, language);
  if (e.text.empty()) e.text = i18n::MqttRunStoppedText[language];
  sink_.Publish(std::move(e));
  sink_.SetLine({LineState::kIdle, {}});
}

void StationFeed::WaitingForLine(const std::string& reason,
                                 i18n::Language language) {
  if (!pending_.empty()) sink_.Publish(Take(EventKind::kRunStart, language));
  sink_.SetLine({LineState::kLost, reason});
}

void StationFeed::Inputs(const States& states, const Names& names,
                         const QDateTime& at) {
  // Only what changed goes to the publisher: it repeats every state at each
  // connection by itself.
  for (int i = 0; i < i18n::kInputCount; ++i) {
    // Until the first report has passed, all inputs count as changed, so those at 0 are handed on
    // too.
    const bool changed = !anyPublished_ || published_[i] != states[i];
    if (changed) since_[i] = at;
    // A new name alone is handed on as well, but with the old since_, because the state did not
    // change then.
    if (!changed && publishedNames_[i] == names[i]) continue;
    published_[i] = states[i];
    publishedNames_[i] = names[i];
    sink_.SetInput({i + 1, states[i], names[i], since_[i]});
  }
  anyPublished_ = true;
}

void StationFeed::StatusReport(std::uint8_t kind, const States& states,
                               const Names& names, i18n::Language language) {
  // The kinds are the characters '0', '1' and '2', not numbers; any other returns with pending_
  // untouched.
  if (kind == '0' || kind == '2') {
    LogEvent e =
        Take(kind == '0' ? EventKind::kControlStart : EventKind::kControlStop,
             language);
    e.hasStates = true;
    e.states = states;
    // Copied before e is moved away, so the inputs get the same time as their event.
    const QDateTime at = e.at;
    sink_.Publish(std::move(e));
    Inputs(states, names, at);
    // After a control stop the next change report is compared with all zeros, not with this
    // listing.
    reported_ = kind == '0' ? states : States{};
    return;
  }
  if (kind != '1') return;
  // One change line per input that differs from the reported states, in
  // input order; the lines of this report are the last ones pending.
  std::vector<int> changed;
  for (int i = 0; i < i18n::kInputCount; ++i)
    if (states[i] != reported_[i]) changed.push_back(i);
  const QDateTime at = QDateTime::currentDateTimeUtc();
  std::vector<std::string> lines;
  if (pending_.size() >= changed.size()) {
    // Lines before this report's (none, as a rule) go with its first event.
    const std::size_t first = pending_.size() - changed.size();
    lines.assign(
        std::make_move_iterator(pending_.begin() + std::ptrdiff_t(first)),
        std::make_move_iterator(pending_.end()));
    if (first > 0 && !lines.empty()) {
      // Reads only the entries in front of first; those behind it have been moved from.
      std::vector<std::string> before(pending_.begin(),
                                      pending_.begin() + std::ptrdiff_t(first));
      before.push_back(lines.front());
      lines.front() = Joined(before);
    }
  }
  pending_.clear();
  for (std::size_t k = 0; k < changed.size(); ++k) {
    const int i = changed[k];
    LogEvent e;
    e.kind = EventKind::kChange;
    e.at = at;
    e.language = language;
    e.input = i + 1;
    e.state = states[i];
    e.name = names[i];
    if (k < lines.size()) e.text = std::move(lines[k]);
    sink_.Publish(std::move(e));
  }
  reported_ = states;
  Inputs(states, names, at);
}

void StationFeed::DumpBegun() {
  dump_ = {};
  dump_.at = QDateTime::currentDateTimeUtc();
}

void StationFeed::DumpComplete(i18n::Language language) {
  LogEvent e = Take(EventKind::kDump, language);
  // The time is invalid unless DumpBegun ran since the last completed dump.
  if (!dump_.at.isValid()) dump_.at = e.at;  // a dump without cells
  sink_.Publish(std::move(e));
  sink_.SetDump(dump_);
  // Also clears the time, so a later dump cannot inherit this one's.
  dump_ = {};
}

void StationFeed::LineLost(const std::string& reason, i18n::Language language) {
  LogEvent e = Take(EventKind::kLineLost, language);
  e.detail = reason;
  sink_.Publish(std::move(e));
  sink_.SetLine({LineState::kLost, reason});
}

void StationFeed::LineBack(i18n::Language language) {
  sink_.Publish(Take(EventKind::kLineBack, language));
  sink_.SetLine({LineState::kOk, {}});
}

void StationFeed::Saved(const std::string& file, std::size_t lines,
                        i18n::Language language) {
  LogEvent e = TakeWith(EventKind::kSave,
                        i18n::FormatText(i18n::MqttSavedEventFormat[language],
                                         {std::to_string(lines), file}),
                        language);
  e.detail = file;
  e.count = std::int64_t(lines);
  sink_.Publish(std::move(e));
}

void StationFeed::Recovered(const std::string& file, const std::string& text,
                            i18n::Language language) {
  LogEvent e = TakeWith(EventKind::kRecovery, text, language);
  e.detail = file;
  sink_.Publish(std::move(e));
}

}  // namespace mqtt
