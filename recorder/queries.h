// The recorder's answers on the command line, from its database: the
// history of events, the plant's sequence of events with first-out marks,
// and the gaps still open. Times in the local zone, ISO 8601.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <ostream>

#include "i18n/texts.h"
#include "recorder/store.h"

namespace recorder {

enum class OutputFormat { kText, kCsv, kJson };

// "2026-12-31T02:14:05.120+02:00" in the local zone.
std::string LocalTime(std::int64_t ms);
// ISO 8601: a date (its start), or a date and time, with or without an
// offset (without one: local time). None when it is not one.
std::optional<std::int64_t> ParseTime(const QString& text);

// Columns: station, run, seq, time, kind, input, state, language, text.
void WriteHistory(Store& store, const HistoryQuery& query, OutputFormat format,
                  std::ostream& out);
// Every input change in [from, to), first-out marked by `windowMs`.
void WriteSoe(Store& store, std::int64_t fromMs, std::int64_t toMs,
              std::int64_t windowMs, OutputFormat format,
              i18n::Language language, std::ostream& out);
// One line per gap: station, run, the missing seqs.
void WriteGaps(Store& store, OutputFormat format, i18n::Language language,
               std::ostream& out);

}  // namespace recorder
