/*
 * Judges one broker message at a time and turns it into an event, a state, a refusal with its
 * reason, or a default result for a topic that is not the recorder's concern. ReadMessage sorts by
 * topic and checks size and encoding before any JSON is parsed, then hands events to ReadEvent and
 * builds states itself. Nothing is remembered between messages, so duplicates are not noticed
 * here.
 */
#include "recorder/message_reader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "mqtt/broker_input.h"
#include "mqtt/topics.h"

namespace recorder {

namespace {

// A run id: what stations write (hex digits), and a little more.
bool IsRunId(const QString& run, std::size_t bytes) {
  // size() counts UTF-16 units, but the loop admits only ASCII, so for an accepted id this equals
  // its bytes.
  if (run.isEmpty() || static_cast<std::size_t>(run.size()) > bytes)
    return false;
  for (const QChar c : run) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                    (u >= u'A' && u <= u'Z') || u == u'-' || u == u'_' ||
                    u == u'.';
    if (!ok) return false;
  }
  return true;
}

// JSON numbers arrive as doubles: 3.0 passes and 3.5 does not. The range check must come before
// the cast, because converting a double outside qint64's range is undefined.
bool IsSmallInteger(const QJsonValue& v, qint64 low, qint64 high) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  if (d < double(low) || d > double(high)) return false;
  return double(qint64(d)) == d;
}

ReadResult Refuse(Refusal why) {
  ReadResult r;
  r.type = ReadResult::kRefused;
  r.refusal = why;
  return r;
}

// The fields every station writes, in columns of their own; the rest of
// the object is kept as it came.
constexpr const char16_t* kColumns[] = {
    u"id", u"seq", u"kind", u"time", u"text", u"language", u"input", u"state"};

ReadResult ReadEvent(const QByteArray& station, const QByteArray& payload,
                     const ReaderLimits& limits) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return Refuse(Refusal::kNotJson);
  const QJsonObject o = doc.object();

  const QJsonValue id = o.value(u"id");
  const QJsonValue seqValue = o.value(u"seq");
  if (!id.isString()) return Refuse(Refusal::kBadId);
  const QString idText = id.toString();
  // "a1:7" gives run "a1" and sequence 7. With "a:b:7" the run would be "a:b", which IsRunId
  // refuses for its colon. A missing colon and an empty run both end at the next check.
  const qsizetype colon = idText.lastIndexOf(u':');
  if (colon <= 0) return Refuse(Refusal::kBadId);
  const QString run = idText.left(colon);
  const QString seqText = idText.mid(colon + 1);
  bool seqOk = false;
  const qint64 seq = seqText.toLongLong(&seqOk);
  // Digits only: "+5", " 5" or "05" would name the same event twice.
  if (!seqOk || seq < 1 || seqText != QString::number(seq) ||
      !IsRunId(run, limits.runBytes))
    return Refuse(Refusal::kBadId);
  // The separate seq field must agree with the id, so "a1:7" with seq 8 is refused. Up to 2^53 a
  // double holds every whole number exactly, which keeps this comparison exact.
  if (!IsSmallInteger(seqValue, 1, qint64(1) << 53) ||
      qint64(seqValue.toDouble()) != seq)
    return Refuse(Refusal::kBadId);

  const QJsonValue kind = o.value(u"kind");
  const QJsonValue time = o.value(u"time");
  const QJsonValue text = o.value(u"text");
  const QJsonValue language = o.value(u"language");
  if (!kind.isString() || kind.toString().isEmpty() ||
      static_cast<std::size_t>(kind.toString().size()) > limits.kindBytes ||
      !time.isString() || !text.isString() || !language.isString() ||
      language.toString().size() > 8)
    return Refuse(Refusal::kBadField);
  // The text limit is in UTF-8 bytes, so the text is converted before it is measured; the same
  // bytes are stored below.
  const QByteArray textBytes = text.toString().toUtf8();
  // A NUL ("\u0000" in JSON) is no log text, and no database text either.
  if (static_cast<std::size_t>(textBytes.size()) > limits.textBytes ||
      textBytes.contains('\0') || kind.toString().contains(QChar(0)) ||
      language.toString().contains(QChar(0)))
    return Refuse(Refusal::kBadField);
  const QDateTime at =
      QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
  if (!at.isValid()) return Refuse(Refusal::kBadField);

  ReadResult r;
  r.type = ReadResult::kEvent;
  Event& e = r.event;
  e.station = station.toStdString();
  e.run = run.toStdString();
  e.seq = seq;
  // The instant and the sender's offset are kept apart: "2026-12-31T02:14:00+02:00" is stored as
  // 00:14 UTC with an offset of 7200 seconds, so the local time can be restored.
  e.timeMs = at.toMSecsSinceEpoch();
  e.utcOffsetSeconds = at.offsetFromUtc();
  e.kind = kind.toString().toStdString();
  e.language = language.toString().toStdString();
  e.text = textBytes.toStdString();
  // An absent input or state leaves the field at its default, but one that is present and wrong,
  // even null, refuses the whole event.
  if (o.contains(u"input")) {
    if (!IsSmallInteger(o.value(u"input"), 1, 16))
      return Refuse(Refusal::kBadField);
    e.input = o.value(u"input").toInt();
  }
  if (o.contains(u"state")) {
    if (!IsSmallInteger(o.value(u"state"), 0, 1))
      return Refuse(Refusal::kBadField);
    e.state = o.value(u"state").toInt();
  }
  // Works on a copy. Fields without a column are kept together as compact JSON, and `extra` stays
  // untouched when nothing is left over.
  QJsonObject rest = o;
  for (const char16_t* column : kColumns) rest.remove(QStringView(column));
  if (!rest.isEmpty()) {
    e.extra = QJsonDocument(rest).toJson(QJsonDocument::Compact).toStdString();
  }
  return r;
}

}  // namespace

const char* RefusalName(Refusal refusal) {
  // There is no default case, so a compiler can warn when a new refusal has no name here.
  switch (refusal) {
    case Refusal::kTooLarge:
      return "tooLarge";
    case Refusal::kNotUtf8:
      return "notUtf8";
    case Refusal::kBadTopic:
      return "badTopic";
    case Refusal::kNotJson:
      return "notJson";
    case Refusal::kBadId:
      return "badId";
    case Refusal::kBadField:
      return "badField";
    case Refusal::kTooManyStations:
      return "tooManyStations";
    case Refusal::kTooManyRuns:
      return "tooManyRuns";
    case Refusal::kBacklogFull:
      return "backlogFull";
  }
  return "unknown";
}

bool IsStationId(const QByteArray& text, std::size_t bytes) {
  return mqtt::IsReceivedTopicLevel(text, qsizetype(bytes));
}

ReadResult ReadMessage(const QByteArray& prefix, const QByteArray& topic,
                       const QByteArray& payload, bool tooLarge,
                       std::int64_t receivedMs, const ReaderLimits& limits) {
  using mqtt::TopicKind;
  const std::optional<mqtt::StationTopic> parts =
      mqtt::ReadStationTopic(prefix, topic);
  // Not a refusal: a topic that does not fit the station scheme is passed over, as is one of
  // another kind below.
  if (!parts) return ReadResult{};
  const QByteArray station = parts->station.toByteArray();
  const QByteArray what = parts->levels.toByteArray();
  const bool isEvent = parts->kind == TopicKind::kEvent;
  const bool isState = parts->kind == TopicKind::kStatus ||
                       parts->kind == TopicKind::kLine ||
                       parts->kind == TopicKind::kInput;
  if (!isEvent && !isState) return ReadResult{};
  // This must precede the parsing: an oversized message arrives with an empty payload and would
  // otherwise be refused as not JSON.
  if (tooLarge ||
      static_cast<std::size_t>(payload.size()) > limits.payloadBytes)
    return Refuse(Refusal::kTooLarge);
  if (!mqtt::IsValidUtf8(topic)) return Refuse(Refusal::kNotUtf8);
  if (!IsStationId(station, limits.stationBytes))
    return Refuse(Refusal::kBadTopic);
  if (!mqtt::IsValidUtf8(payload)) return Refuse(Refusal::kNotUtf8);
  if (isEvent) return ReadEvent(station, payload, limits);

  ReadResult r;
  r.type = ReadResult::kState;
  r.state.station = station.toStdString();
  r.state.topic = what.toStdString();
  // The time of receipt stands unless an input's payload gives a better one below.
  r.state.timeMs = receivedMs;
  r.state.value = payload.toStdString();
  if (parts->kind == TopicKind::kInput) {
    if (parts->input == 0) return Refuse(Refusal::kBadTopic);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
      return Refuse(Refusal::kNotJson);
    // The time the input took its state, where the station says it.
    const QJsonValue since = doc.object().value(u"since");
    // A missing or unreadable "since" is no reason to refuse; the time of receipt then stays.
    if (since.isString()) {
      const QDateTime at =
          QDateTime::fromString(since.toString(), Qt::ISODateWithMs);
      if (at.isValid()) r.state.timeMs = at.toMSecsSinceEpoch();
    }
  } else if (payload.size() > 4096) {
    // Status and line payloads are not parsed, only held to 4096 bytes; inputs have just the
    // general payload limit.
    return Refuse(Refusal::kBadField);
  }
  // Looks for a raw NUL byte, since a state's payload is stored as received; ReadEvent checks the
  // decoded strings instead.
  if (payload.contains('\0')) return Refuse(Refusal::kBadField);
  return r;
}

}  // namespace recorder
