/*
 * Turns the station's states, events, dumps and alarm decisions into the bytes for the broker, and
 * reads alarm decisions back. The JSON builders fill a QJsonObject from their arguments and end in
 * Compact, while LinePayload gives plain text; times go through IsoTime. Nothing is kept between
 * calls. That matters to OwnRetained, which compares a received payload byte for byte with one
 * built afresh from the station's own state.
 */
#include "mqtt/payloads.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTime>

namespace mqtt {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// QJsonObject keeps its keys sorted, so the order of assignments in the builders does not show in
// the bytes.
QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray StatesArray(const States& states) {
  QJsonArray array;
  for (const int s : states) array.append(s);
  return array;
}

// The device's start mark rides on the month byte (+30), its stop mark on
// the day byte (+40); 255 is a value the cell does not hold.
struct CellValues {
  bool empty, start, stop;
  int month, day;  // -1 when absent
};
// Takes the marks off again: month 34 is a start in month 4, day 57 a stop on day 17. 255 is shut
// out of both marks because it would pass the >= 30 and >= 40 tests too. The month byte alone
// decides whether a cell is empty.
CellValues Decode(const DumpCell& c) {
  CellValues v{};
  v.empty = c.month == 255;
  v.start = c.month >= 30 && c.month != 255;
  v.stop = c.day >= 40 && c.day != 255;
  v.month = c.month == 255 ? -1 : (v.start ? c.month - 30 : c.month);
  v.day = c.day == 255 ? -1 : (v.stop ? c.day - 40 : c.day);
  return v;
}

}  // namespace

QString IsoTime(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  const int offset = local.offsetFromUtc();
  // Qt writes a plain local time without an offset, so the same moment is first given the fixed
  // offset that holds at its date, summer time included.
  QString text = local.toOffsetFromUtc(offset).toString(Qt::ISODateWithMs);
  // Qt writes "Z" for a zero offset; the offset is kept in one form.
  if (text.endsWith(u'Z')) {
    text.chop(1);
    text += QStringLiteral("+00:00");
  }
  return text;
}

const char* LanguageCode(i18n::Language language) {
  switch (language) {
    case i18n::lgLatvian:
      return "lv";
    case i18n::lgRussian:
      return "ru";
    case i18n::lgEnglish:
      return "en";
  }
  // Reached only by a value outside the cases above; the payload then still carries a language
  // code.
  return "en";
}

const char* EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kRunStart:
      return "runStart";
    case EventKind::kRunStop:
      return "runStop";
    case EventKind::kControlStart:
      return "controlStart";
    case EventKind::kControlStop:
      return "controlStop";
    case EventKind::kChange:
      return "change";
    case EventKind::kLineLost:
      return "lineLost";
    case EventKind::kLineBack:
      return "lineBack";
    case EventKind::kSave:
      return "save";
    case EventKind::kRecovery:
      return "recovery";
    case EventKind::kDump:
      return "dump";
    case EventKind::kOverflow:
      return "overflow";
  }
  return "unknown";
}

QByteArray LinePayload(const LineStatus& line) {
  switch (line.state) {
    case LineState::kIdle:
      return kLineIdle;
    case LineState::kOk:
      return kLineOk;
    case LineState::kLost:
      break;
  }
  QByteArray text = kLineLost;
  // OwnRetained accepts a reason only after exactly this ": ", and the discovery template looks at
  // how the text begins, so a change here has to be made there too.
  if (!line.reason.empty())
    text += ": " + QByteArray::fromStdString(line.reason);
  return text;
}

// The publisher calls this again to check what comes back on an input topic. A field that differed
// from call to call, such as the current time, would make the station's own value look foreign.
QByteArray InputPayload(const InputStatus& input) {
  QJsonObject o;
  o[u"state"] = input.state;
  o[u"name"] = Utf8(input.name);
  // An input with no known time of change keeps the key, with null as its value.
  o[u"since"] = input.since.isValid() ? QJsonValue(IsoTime(input.since))
                                      : QJsonValue(QJsonValue::Null);
  return Compact(o);
}

// The publisher builds this once per event and hands it to the outbox with the event; a change of
// format therefore reaches new events, not those already stored.
QByteArray EventPayload(const LogEvent& e, const QString& run,
                        std::int64_t seq) {
  QJsonObject o;
  o[u"id"] = run + u':' + QString::number(seq);
  // std::int64_t is long on some platforms, which QJsonValue cannot convert without ambiguity;
  // qint64 it takes directly.
  o[u"seq"] = static_cast<qint64>(seq);
  o[u"kind"] = QLatin1String(EventKindName(e.kind));
  o[u"time"] = IsoTime(e.at);
  o[u"text"] = Utf8(e.text);
  o[u"language"] = QLatin1String(LanguageCode(e.language));
  switch (e.kind) {
    case EventKind::kChange:
      o[u"input"] = e.input;
      o[u"state"] = e.state;
      o[u"name"] = Utf8(e.name);
      break;
    case EventKind::kLineLost:
      o[u"reason"] = Utf8(e.detail);
      break;
    case EventKind::kSave:
      o[u"file"] = Utf8(e.detail);
      o[u"lines"] = static_cast<qint64>(e.count);
      break;
    case EventKind::kRecovery:
      o[u"file"] = Utf8(e.detail);
      break;
    case EventKind::kOverflow:
      o[u"lost"] = static_cast<qint64>(e.count);
      break;
    // Kinds without fields of their own end here, and so would a newly added kind, without a
    // compiler warning.
    default:
      break;
  }
  if (e.hasStates) o[u"states"] = StatesArray(e.states);
  return Compact(o);
}

QByteArray DumpPayload(const Dump& dump) {
  QJsonArray cells;
  for (const DumpCell& c : dump.cells) {
    const CellValues v = Decode(c);
    QJsonObject cell;
    // Year 9 becomes 2009. An absent day comes in as -1, which QDate holds invalid, so the date is
    // null while a valid time in the same cell is still sent.
    const QDate date(2000 + c.year, v.month, v.day);
    cell[u"date"] = !v.empty && date.isValid()
                        ? QJsonValue(date.toString(Qt::ISODate))
                        : QJsonValue(QJsonValue::Null);
    const QTime time(c.hour, c.minute, c.second);
    cell[u"time"] = !v.empty && time.isValid()
                        ? QJsonValue(time.toString(Qt::ISODate))
                        : QJsonValue(QJsonValue::Null);
    cell[u"mark"] = v.start && v.stop ? QStringLiteral("start stop")
                    : v.start         ? QStringLiteral("start")
                    : v.stop          ? QStringLiteral("stop")
                                      : QString();
    cell[u"empty"] = v.empty;
    cell[u"states"] = StatesArray(c.states);
    // The bytes go out as the device gave them, marks included: a month of 34 stays 34, so a
    // reader can still see what a null date hides.
    cell[u"bytes"] =
        QJsonArray{c.year, c.month, c.day, c.hour, c.minute, c.second};
    cells.append(cell);
  }
  QJsonObject o;
  o[u"time"] = IsoTime(dump.at);
  o[u"cells"] = cells;
  return Compact(o);
}

QByteArray DiscoveryPayload(const Topics& topics, const QString& station,
                            int input, const std::string& name,
                            const QString& deviceClass) {
  // Station and input number make the id, not the name, so a renamed input remains the same entity
  // in Home Assistant.
  const QString id = station + u'_' + QString::number(input);
  QJsonObject device;
  device[u"identifiers"] = QJsonArray{station};
  device[u"name"] = station;
  device[u"model"] = QStringLiteral("Relay Monitor");
  device[u"sw_version"] = QStringLiteral(RELAY_MONITOR_VERSION);
  QJsonObject o;
  o[u"name"] = name.empty() ? QStringLiteral("in#") + QString::number(input)
                            : Utf8(name);
  o[u"unique_id"] = id;
  o[u"object_id"] = id;
  o[u"state_topic"] = topics.input(input);
  // InputPayload's state is a number; the template renders it as the text "1" or "0", which is
  // what payload_on and payload_off are compared with.
  o[u"value_template"] = QStringLiteral("{{ value_json.state }}");
  o[u"payload_on"] = QStringLiteral("1");
  o[u"payload_off"] = QStringLiteral("0");
  o[u"device_class"] = deviceClass;
  // Both must hold: the station online, and its line not lost.
  QJsonObject status;
  status[u"topic"] = topics.status();
  QJsonObject line;
  line[u"topic"] = topics.line();
  // Turns the line's text into the status topic's words, since one pair of available and
  // unavailable payloads serves both topics: "idle" and "ok" give online, "lost: ..." gives
  // offline. The words here must stay equal to kOnline and kOffline.
  line[u"value_template"] = QStringLiteral(
      "{{ 'offline' if value.startswith('lost') else 'online' }}");
  o[u"availability"] = QJsonArray{status, line};
  o[u"availability_mode"] = QStringLiteral("all");
  o[u"payload_available"] = QLatin1String(kOnline);
  o[u"payload_not_available"] = QLatin1String(kOffline);
  o[u"device"] = device;
  return Compact(o);
}

}  // namespace mqtt

namespace mqtt {
namespace {

struct DecisionWord {
  AlarmDecision::Kind kind;
  const char* word;
};
// Read in both directions, by AlarmDecisionPayload and ParseAlarmDecision. A kind without a row
// would be published without its state, and the parser would then refuse that message.
constexpr DecisionWord kDecisionWords[] = {
    {AlarmDecision::Kind::kAcknowledged, kAlarmAcknowledged},
    {AlarmDecision::Kind::kShelved, kAlarmShelved},
    {AlarmDecision::Kind::kUnshelved, kAlarmUnshelved},
    {AlarmDecision::Kind::kOutOfService, kAlarmOutOfService},
    {AlarmDecision::Kind::kInService, kAlarmInService},
};

}  // namespace

QByteArray AlarmDecisionPayload(const AlarmDecision& d) {
  QJsonObject o;
  for (const DecisionWord& w : kDecisionWords) {
    if (w.kind == d.kind) o[QLatin1String(alarm_field::kState)] = w.word;
  }
  o[QLatin1String(alarm_field::kWho)] = d.who;
  o[QLatin1String(alarm_field::kNote)] = d.note;
  o[QLatin1String(alarm_field::kTime)] = IsoTime(d.time);
  if (d.kind == AlarmDecision::Kind::kShelved) {
    o[QLatin1String(alarm_field::kUntil)] = IsoTime(d.until);
  }
  return Compact(o);
}

// Checks run from the outside in, and the first failure returns none, so a caller never gets a
// half-filled decision.
std::optional<AlarmDecision> ParseAlarmDecision(const QByteArray& payload,
                                                int chars) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    return std::nullopt;
  }
  const QJsonObject o = doc.object();
  AlarmDecision d;
  const QJsonValue state = o[QLatin1String(alarm_field::kState)];
  bool known = false;
  for (const DecisionWord& w : kDecisionWords) {
    // The type is tested as well, because toString() gives an empty string for a value that is not
    // a string.
    if (state.isString() && state.toString() == QLatin1String(w.word)) {
      d.kind = w.kind;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  const QJsonValue who = o[QLatin1String(alarm_field::kWho)];
  const QJsonValue note = o[QLatin1String(alarm_field::kNote)];
  // The note may be missing and is then empty, but a note of another type, null included, rejects
  // the whole message; who is required.
  if (!who.isString() || (!note.isUndefined() && !note.isString())) {
    return std::nullopt;
  }
  d.who = who.toString().left(chars);
  d.note = note.toString().left(chars);
  d.time = QDateTime::fromString(
      o[QLatin1String(alarm_field::kTime)].toString(), Qt::ISODateWithMs);
  // A missing or mistyped time turns into an empty string above, which parses to an invalid
  // date-time and is caught here.
  if (!d.time.isValid()) return std::nullopt;
  // An end sent with another kind is ignored, so until stays unset there and does not affect
  // comparing two decisions.
  if (d.kind == AlarmDecision::Kind::kShelved) {
    d.until = QDateTime::fromString(
        o[QLatin1String(alarm_field::kUntil)].toString(), Qt::ISODateWithMs);
    if (!d.until.isValid()) return std::nullopt;
  }
  return d;
}

}  // namespace mqtt
