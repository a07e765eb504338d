/*
 * Prints what the store holds as text, CSV or JSON. Each writer puts out the format's opening (a
 * CSV header or a JSON bracket), then one record per row, then the JSON closing bracket.
 * WriteHistory prints each event as the store hands it over, while WriteSoe collects its events
 * first, since the marks are worked out over all their times together. Both build their JSON
 * events with EventObject.
 */
#include "recorder/queries.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <vector>

#include "i18n/recorder_texts.h"
#include "mqtt/payloads.h"
#include "recorder/first_out.h"

namespace recorder {

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b,c becomes "a""b,c".
std::string Csv(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string Json(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject EventObject(const Event& e) {
  QJsonObject o;
  // The stored extra fields go in first, so the event's own fields, set below, win over extras of
  // the same name. Extra text that does not parse as an object gives an empty one, and the event
  // is still written.
  if (!e.extra.empty())
    o = QJsonDocument::fromJson(QByteArray::fromStdString(e.extra)).object();
  o[u"station"] = QString::fromStdString(e.station);
  o[u"run"] = QString::fromStdString(e.run);
  o[u"seq"] = qint64(e.seq);
  o[u"id"] = QString::fromStdString(e.run + ':' + std::to_string(e.seq));
  o[u"time"] = QString::fromStdString(LocalTime(e.timeMs));
  o[u"kind"] = QString::fromStdString(e.kind);
  // An input of 0 and a negative state mean there is none, and the key is left out. State 0 is a
  // real value, hence the different tests.
  if (e.input > 0) o[u"input"] = e.input;
  if (e.state >= 0) o[u"state"] = e.state;
  o[u"language"] = QString::fromStdString(e.language);
  o[u"text"] = QString::fromStdString(e.text);
  return o;
}

// The text's lines after its first, indented under it.
std::string Indented(const std::string& text, std::size_t indent) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '\n') out.append(indent, ' ');
  }
  return out;
}

// `none` is the value that leaves the column empty: Optional(0, 0) gives nothing, Optional(0, -1)
// gives "0".
std::string Optional(int value, int none) {
  return value == none ? std::string() : std::to_string(value);
}

}  // namespace

std::string LocalTime(std::int64_t ms) {
  return mqtt::IsoTime(QDateTime::fromMSecsSinceEpoch(ms)).toStdString();
}

std::optional<std::int64_t> ParseTime(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Ten characters can only be a bare date. startOfDay gives the day's first valid moment, which
  // is not midnight where a clock change skips it.
  if (t.size() == 10) {
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay().toMSecsSinceEpoch();
  }
  QString iso = t;
  // A space between date and time is taken too: "2026-12-31 02:14" is parsed as
  // "2026-12-31T02:14".
  if (iso.size() > 10 && iso[10] == u' ') iso[10] = u'T';
  QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

void WriteHistory(Store& store, const HistoryQuery& query, OutputFormat format,
                  std::ostream& out) {
  // The separator goes before each record, so no comma trails the last one. If still true at the
  // end, nothing was written and the JSON closes as "[]".
  bool first = true;
  if (format == OutputFormat::kCsv)
    out << "station,run,seq,time,kind,input,state,language,text\r\n";
  if (format == OutputFormat::kJson) out << "[";
  store.History(query, [&](const Event& e) {
    switch (format) {
      case OutputFormat::kCsv:
        out << Csv(e.station) << ',' << Csv(e.run) << ',' << e.seq << ','
            << LocalTime(e.timeMs) << ',' << Csv(e.kind) << ','
            << Optional(e.input, 0) << ',' << Optional(e.state, -1) << ','
            << Csv(e.language) << ',' << Csv(e.text) << "\r\n";
        break;
      case OutputFormat::kJson:
        out << (first ? "\n" : ",\n") << Json(EventObject(e));
        break;
      case OutputFormat::kText: {
        const std::string head = LocalTime(e.timeMs) + "  " + e.station + "  ";
        out << head << Indented(e.text, head.size()) << '\n';
        break;
      }
    }
    first = false;
  });
  if (format == OutputFormat::kJson) out << (first ? "]\n" : "\n]\n");
}

void WriteSoe(Store& store, std::int64_t fromMs, std::int64_t toMs,
              std::int64_t windowMs, OutputFormat format,
              i18n::Language language, std::ostream& out) {
  HistoryQuery query;
  query.fromMs = fromMs;
  query.toMs = toMs;
  query.kind = "change";
  std::vector<Event> changes;
  store.History(query, [&](const Event& e) { changes.push_back(e); });
  std::vector<std::int64_t> times;
  times.reserve(changes.size());
  for (const Event& e : changes) times.push_back(e.timeMs);
  // One mark per event, in the order of `changes`: marks[i] belongs to changes[i].
  const std::vector<bool> marks = FirstOut(times, windowMs);
  const std::string word(i18n::RecorderFirstOutWord[language]);
  if (format == OutputFormat::kCsv)
    out << "firstOut,station,run,seq,time,input,state,text\r\n";
  if (format == OutputFormat::kJson) out << "[";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Event& e = changes[i];
    switch (format) {
      case OutputFormat::kCsv:
        out << (marks[i] ? "1" : "0") << ',' << Csv(e.station) << ','
            << Csv(e.run) << ',' << e.seq << ',' << LocalTime(e.timeMs) << ','
            << Optional(e.input, 0) << ',' << Optional(e.state, -1) << ','
            << Csv(e.text) << "\r\n";
        break;
      case OutputFormat::kJson: {
        QJsonObject o = EventObject(e);
        // Set after EventObject, so an extra field of the same name cannot replace the mark.
        o[u"firstOut"] = bool(marks[i]);
        out << (i == 0 ? "\n" : ",\n") << Json(o);
        break;
      }
      case OutputFormat::kText: {
        // An unmarked row gets blanks instead, so the times line up. The std::string's own size
        // counts UTF-8 bytes and would pad too little for a word with accented letters. `mark` is
        // the word or empty, so the subtraction below cannot wrap.
        std::string mark = marks[i] ? word : std::string();
        // The mark's column is as wide as the word (in characters).
        const std::size_t width = QString::fromStdString(word).size();
        const std::size_t shown = QString::fromStdString(mark).size();
        mark.append(width - shown, ' ');
        out << mark << "  " << LocalTime(e.timeMs) << "  " << e.station << "  "
            << e.text << '\n';
        break;
      }
    }
  }
  if (format == OutputFormat::kJson) out << (changes.empty() ? "]\n" : "\n]\n");
}

void WriteGaps(Store& store, OutputFormat format, i18n::Language language,
               std::ostream& out) {
  const std::vector<Gap> gaps = store.Gaps();
  if (format == OutputFormat::kCsv) out << "station,run,from,to\r\n";
  if (format == OutputFormat::kJson) out << "[";
  bool first = true;
  for (const Gap& g : gaps) {
    switch (format) {
      case OutputFormat::kCsv:
        out << Csv(g.station) << ',' << Csv(g.run) << ',' << g.missing.first
            << ',' << g.missing.last << "\r\n";
        break;
      case OutputFormat::kJson: {
        QJsonObject o;
        o[u"station"] = QString::fromStdString(g.station);
        o[u"run"] = QString::fromStdString(g.run);
        o[u"from"] = qint64(g.missing.first);
        o[u"to"] = qint64(g.missing.last);
        out << (first ? "\n" : ",\n") << Json(o);
        break;
      }
      case OutputFormat::kText:
        out << g.station << "  " << g.run << "  " << g.missing.first;
        // A single missing seq prints as "7", a longer gap as "7-9", both ends included.
        if (g.missing.last != g.missing.first) out << '-' << g.missing.last;
        out << '\n';
        break;
    }
    first = false;
  }
  if (format == OutputFormat::kJson) out << (first ? "]\n" : "\n]\n");
  // Only the text form says in words that there are no gaps; CSV is then just its header and JSON
  // an empty array, so programs can still parse them.
  if (format == OutputFormat::kText && gaps.empty())
    out << i18n::RecorderNoGapsText[language] << '\n';
}

}  // namespace recorder
