/*
 * Joins two things that arrive separately: the log's lines and what the station's signals say
 * about them. The signals leave marks in `marks_` under a line's index in the log, and Flush later
 * walks the lines from `filed_` on, applies their marks and passes each entry to the sink. New
 * lines start a zero timer, so Flush runs once control is back in the event loop. Write flushes
 * first, which keeps its own entry behind the lines before it.
 */
#include "service/event_journal.h"

#include <QDir>

#include "comm32/port_name.h"
#include "i18n/format.h"
#include "i18n/service_texts.h"
#include "i18n/texts.h"

namespace service {

namespace {

using station::RunState;

// Waiting counts as going, so a move between running and waiting is neither a start nor a stop.
bool Going(RunState s) {
  return s == RunState::kRunning || s == RunState::kWaiting;
}

// The report kinds of the device's first byte.
constexpr std::uint8_t kControlStart = '0';
constexpr std::uint8_t kInputChange = '1';
constexpr std::uint8_t kControlStop = '2';
// Separator, header, 16 listing lines, separator.
constexpr std::size_t kListingLines = 2 + 1 + i18n::kInputCount;

// As the window shows a message: a full stop after a last character that
// sorts after ".".
std::string WithFullStop(std::string message) {
  // "Disk full" gains a full stop, while "Disk full." and "Disk full!" stay as they are. The casts
  // make the bytes of non-ASCII UTF-8 letters sort after "."; as signed characters they would be
  // negative.
  if (!message.empty() && static_cast<unsigned char>(message.back()) >
                              static_cast<unsigned char>('.')) {
    message += '.';
  }
  return message;
}

// Tries each entry of the table without asking for the station's present language.
bool IsRunStartLine(std::string_view line) {
  for (const i18n::Text word : i18n::RunStartWord) {
    if (line.starts_with(word)) return true;
  }
  return false;
}

}  // namespace

EventJournal::EventJournal(station::Station& station, std::string stationName,
                           Sink sink, QObject* parent)
    : QObject(parent),
      station_(station),
      stationName_(std::move(stationName)),
      sink_(std::move(sink)) {
  flushSoon_.setSingleShot(true);
  flushSoon_.setInterval(0);
  connect(&flushSoon_, &QTimer::timeout, this, &EventJournal::Flush);
  connect(&station_, &station::Station::linesAppended, this,
          &EventJournal::LinesAppended);
  connect(&station_, &station::Station::statusReported, this,
          &EventJournal::StatusReported);
  connect(&station_, &station::Station::runStateChanged, this,
          &EventJournal::RunStateChanged);
  connect(&station_, &station::Station::dumpBegun, this,
          [this] { dumpFrom_ = station_.Log().Count(); });
  connect(&station_, &station::Station::dumpComplete, this, [this] {
    if (!dumpFrom_) return;
    for (std::size_t i = *dumpFrom_; i < station_.Log().Count(); ++i) {
      Mark dump;
      dump.kind = EventKind::kDump;
      marks_.try_emplace(i, dump);
    }
    dumpFrom_.reset();
  });
  connect(&station_, &station::Station::lineLost, this,
          [this] { MarkLast(EventKind::kLineLost, Priority::kWarning); });
  connect(&station_, &station::Station::lineBack, this,
          [this] { MarkLast(EventKind::kLineBack, Priority::kNotice); });
  connect(&station_, &station::Station::saved, this,
          [this](station::SaveReason, const QString& file) {
            // Waiting lines are filed and counted before the counter goes to 0. Left to the flush
            // inside Write, they would count as lines since this save.
            Flush();
            sinceSave_ = 0;
            const std::string name =
                QDir::toNativeSeparators(file).toStdString();
            Write(EventKind::kSave, Priority::kInfo,
                  i18n::FormatText(
                      i18n::ServiceSavedFormat[station_.Language()], {name}),
                  name);
          });
  connect(&station_, &station::Station::failed, this,
          [this](station::FailureKind, const QString& message) {
            Write(EventKind::kFailure, Priority::kError,
                  WithFullStop(message.toStdString()));
          });
  connect(&station_, &station::Station::viewsCleared, this, [this] {
    Flush();
    // Marks and a dump's start are indexes into the log; kept after `filed_` returns to 0, they
    // would describe the wrong lines.
    filed_ = 0;
    marks_.clear();
    dumpFrom_.reset();
  });
}

// The last flush reads the station and calls the sink, so both must still be usable here.
EventJournal::~EventJournal() { Flush(); }

void EventJournal::Write(EventKind kind, Priority priority,
                         const std::string& message, const std::string& file) {
  Flush();
  JournalEvent e = Entry(kind, priority, message);
  e.file = file;
  sink_(e);
}

JournalEvent EventJournal::Entry(EventKind kind, Priority priority,
                                 std::string message) const {
  JournalEvent e;
  e.message = std::move(message);
  e.kind = kind;
  e.priority = priority;
  e.station = stationName_;
  return e;
}

void EventJournal::LinesAppended() {
  // The event that appended them may still tell what they were.
  if (!flushSoon_.isActive()) flushSoon_.start();
}

// Gives the newest line its kind. Nothing happens when the log is empty or that line is already
// filed: a mark can't change an entry the sink has had.
void EventJournal::MarkLast(EventKind kind, Priority priority) {
  const std::size_t count = station_.Log().Count();
  if (count == 0 || count - 1 < filed_) return;
  Mark& m = marks_[count - 1];
  m.kind = kind;
  m.priority = priority;
}

// Finds a report's lines by counting back from the end of the log, so it must run while they are
// still the last ones there.
void EventJournal::StatusReported(std::uint8_t kind,
                                  const decoder::InputStates& states) {
  const logstore::LogLines& log = station_.Log();
  const std::size_t count = log.Count();
  if (kind == kInputChange) {
    // One line per input that changed, in the order of the inputs.
    std::vector<int> changed;
    for (int i = 0; i < i18n::kInputCount; ++i) {
      if (states[i] != reported_[i]) changed.push_back(i);
    }
    if (changed.size() <= count - std::min(count, filed_)) {
      std::size_t line = count - changed.size();
      for (int i : changed) {
        Mark& m = marks_[line++];
        m.kind = EventKind::kInputChange;
        // Inputs are numbered from 1 in entries, from 0 in the arrays.
        m.input = i + 1;
        m.state = states[i];
      }
    }
  } else if ((kind == kControlStart || kind == kControlStop) &&
             count >= kListingLines && count - kListingLines >= filed_) {
    const EventKind what = kind == kControlStart ? EventKind::kControlStart
                                                 : EventKind::kControlStop;
    const std::size_t first = count - kListingLines;
    marks_[first].skip = true;
    marks_[count - 1].skip = true;
    marks_[first + 1].kind = what;
    for (int i = 0; i < i18n::kInputCount; ++i) {
      Mark& m = marks_[first + 2 + static_cast<std::size_t>(i)];
      m.kind = what;
      m.input = i + 1;
      m.state = states[i];
    }
  }
  // Taken over even when nothing was marked, so the next change is compared with the decoder's
  // current states.
  reported_ = station_.Decoder().ReportedInputState();
}

void EventJournal::RunStateChanged(RunState from, RunState to) {
  if (!Going(from) && Going(to)) {
    // Start COM began with the decoder's states reset.
    reported_ = station_.Decoder().ReportedInputState();
    // Lets Flush tag one unmarked line that opens with a run start word; a later line with the
    // same opening stays a plain line.
    startLineDue_ = true;
  }
  if (Going(from) && !Going(to)) {
    Write(EventKind::kRunStop, Priority::kInfo,
          std::string(i18n::ServiceRunStoppedText[station_.Language()]));
  }
}

void EventJournal::Flush() {
  flushSoon_.stop();
  const logstore::LogLines& log = station_.Log();
  const std::size_t count = log.Count();
  if (count < filed_) filed_ = 0;  // emptied by a save
  const std::string port =
      comm32::SystemPortName(station_.Line().Port().toStdString());
  // `filed_` moves on only after the sink returns, so the sink must not call Write or Flush: the
  // same line would be filed again.
  for (; filed_ < count; ++filed_) {
    // Counts lines of the log, not entries, so skipped separators are included.
    ++sinceSave_;
    Mark m;
    if (const auto it = marks_.find(filed_); it != marks_.end()) {
      m = it->second;
      marks_.erase(it);
    }
    if (m.skip) continue;
    const std::string_view line = log.Line(filed_);
    // Only a line without a kind of its own can become the run's start.
    if (m.kind == EventKind::kLine && startLineDue_ && IsRunStartLine(line)) {
      m.kind = EventKind::kRunStart;
      startLineDue_ = false;
    }
    JournalEvent e = Entry(m.kind, m.priority, std::string(line));
    if (m.input) {
      e.input = m.input;
      e.inputName = station_.RelayName(*m.input);
      e.state = m.state;
    }
    if (m.kind == EventKind::kLineLost || m.kind == EventKind::kLineBack) {
      e.port = port;
    }
    sink_(e);
  }
}

}  // namespace service
