/*
 * Answers questions about stored events by streaming a store's history through a callback that
 * copies the wanted events into rows. Both questions hold the mutex from start to end, since they
 * share one connection, opened when first needed. A StoreError drops that connection, leaves its
 * text in `problem` and gives nullopt, so the next question opens a new one. An empty vector
 * therefore means that nothing matched, not that reading failed.
 */
#include "recorder/web_store_history.h"

#include <QDateTime>
#include <QTimeZone>

#include "recorder/first_out.h"

namespace recorder {
namespace {

EventRow Row(const Event& e) {
  EventRow r;
  r.station = e.station;
  r.run = e.run;
  r.seq = e.seq;
  r.timeMs = e.timeMs;
  r.time = StationTime(e.timeMs, e.utcOffsetSeconds);
  r.kind = e.kind;
  r.text = e.text;
  r.input = e.input;
  r.state = e.state;
  return r;
}

}  // namespace

// The suffix is built by hand from the offset's absolute value, because dividing a negative number
// would put a sign on the minutes too: -12600 gives a = 12600 and "-03:30". Seconds of an offset
// don't show in it.
std::string StationTime(std::int64_t ms, int utcOffsetSeconds) {
  const QDateTime at =
      QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(utcOffsetSeconds));
  QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  const int a = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
  text += QString::asprintf("%c%02d:%02d", utcOffsetSeconds < 0 ? '-' : '+',
                            a / 3600, (a / 60) % 60);
  return text.toStdString();
}

StoreHistory::StoreHistory(std::string database, std::int64_t soeWindowMs)
    : database_(std::move(database)), soeWindowMs_(soeWindowMs) {}

StoreHistory::~StoreHistory() = default;

Store* StoreHistory::Connection() {
  if (!store_) {
    OpenOptions options;
    options.readOnly = true;
    options.cacheBytes = 16 << 20;
    store_ = OpenStore(database_, options);
  }
  return store_.get();
}

std::optional<std::vector<EventRow>> StoreHistory::Events(
    const EventQuery& q, std::string& problem) {
  const std::lock_guard lock(mutex_);
  std::vector<EventRow> rows;
  try {
    HistoryQuery query;
    if (!q.station.empty()) query.station = q.station;
    query.fromMs = q.fromMs;
    query.toMs = q.toMs;
    std::int64_t skipped = 0;
    Connection()->History(query, [&](const Event& e) {
      // Paging is done here, not by the query: offset 2 and limit 3 pass over two events and keep
      // the next three. Later events are still visited, but dropped.
      if (skipped < q.offset) {
        ++skipped;
      } else if (static_cast<int>(rows.size()) < q.limit) {
        rows.push_back(Row(e));
      }
    });
  } catch (const StoreError& e) {
    store_.reset();
    problem = e.what();
    return std::nullopt;
  }
  return rows;
}

std::optional<std::vector<EventRow>> StoreHistory::Soe(std::int64_t fromMs,
                                                       std::int64_t toMs,
                                                       int limit,
                                                       std::string& problem) {
  const std::lock_guard lock(mutex_);
  std::vector<EventRow> rows;
  std::vector<std::int64_t> times;
  try {
    HistoryQuery query;
    query.fromMs = fromMs;
    query.toMs = toMs;
    query.kind = "change";
    Connection()->History(query, [&](const Event& e) {
      // `times` grows in step with `rows`, so a mark's index is also its row's.
      if (rows.size() < kMostSoeChanges) {
        rows.push_back(Row(e));
        times.push_back(e.timeMs);
      }
    });
  } catch (const StoreError& e) {
    store_.reset();
    problem = e.what();
    return std::nullopt;
  }
  // The marks are worked out over all the rows gathered, before the cut to `limit`, so a smaller
  // limit doesn't change the marks of the rows that stay.
  const std::vector<bool> marks = FirstOut(times, soeWindowMs_);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].firstOut = marks[i];
  if (rows.size() > static_cast<std::size_t>(limit))
    rows.resize(static_cast<std::size_t>(limit));
  return rows;
}

}  // namespace recorder
