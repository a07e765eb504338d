/*
 * Checks what the payload functions write, without a broker: inputs, events, dumps and discovery
 * as JSON, and the line's state as plain text. The JSON ones go through Parse, which returns the
 * object a reader would get, so the tests compare fields and not the layout of the bytes. Names
 * with awkward characters come from one table and are run through inputs, events and discovery.
 * The other tests pin the fields that kinds of events fill, the form of times, and the dates and
 * marks read out of a dump's cells.
 */
#include "mqtt/payloads.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <set>
#include <string>
#include <vector>

namespace {

// Every payload must parse as one JSON object.
QJsonObject Parse(const QByteArray& payload) {
  // Failures here are not fatal: the caller goes on with an empty object. The message shows at
  // most 200 bytes of the payload because one name alone is over ten thousand long.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << error.errorString().toStdString() << " in "
      << payload.left(200).data();
  EXPECT_TRUE(doc.isObject());
  return doc.object();
}

const QDateTime kAt =
    QDateTime::fromMSecsSinceEpoch(1'800'000'000'123LL);  // any instant

std::string AllControlCharacters() {
  std::string s;
  for (int c = 1; c < 0x20; ++c) s += static_cast<char>(c);
  s += '\x7f';
  return s;
}

struct NameCase {
  const char* what;
  std::string name;
  std::string expected;  // as a reader gets it back
};

// The NUL case gives its length, or the string would end at the a. The invalid bytes stand in a
// literal apart from the b, which would otherwise be read as another digit of the hex escape. Each
// of the two bad bytes comes back as its own U+FFFD, EF BF BD in UTF-8.
std::vector<NameCase> Names() {
  return {
      {"plain", "NDP2", "NDP2"},
      {"empty", "", ""},
      {"quotes", "say \"hi\"", "say \"hi\""},
      {"backslashes", "C:\\kelmira\\ \\\" \\u0000",
       "C:\\kelmira\\ \\\" \\u0000"},
      {"control characters", AllControlCharacters(), AllControlCharacters()},
      {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"Latvian and Russian", "Ieslēgts ā Замкнут", "Ieslēgts ā Замкнут"},
      {"ten thousand", std::string(10'000, 'x') + "\"\\",
       std::string(10'000, 'x') + "\"\\"},
      // Bytes that are no UTF-8 still give valid JSON (as U+FFFD).
      {"invalid UTF-8",
       "a\xff\xfe"
       "b",
       "a\xEF\xBF\xBD\xEF\xBF\xBD"
       "b"},
  };
}

TEST(PayloadsTest, AnyRelayNameGivesValidJsonThatReadsBack) {
  const mqtt::Topics topics(QStringLiteral("relay-monitor"),
                            QStringLiteral("st"));
  for (const NameCase& c : Names()) {
    SCOPED_TRACE(c.what);
    const QJsonObject input = Parse(mqtt::InputPayload({3, 1, c.name, kAt}));
    EXPECT_EQ(input[u"name"].toString().toStdString(), c.expected);
    EXPECT_EQ(input[u"state"].toInt(-1), 1);

    mqtt::LogEvent change;
    change.kind = mqtt::EventKind::kChange;
    change.at = kAt;
    change.input = 3;
    change.state = 0;
    change.name = c.name;
    change.text = c.name + "  Disconnect.  31.12.2026 14:05:09";
    change.language = i18n::lgEnglish;
    const QJsonObject event = Parse(mqtt::EventPayload(change, "r1", 7));
    EXPECT_EQ(event[u"name"].toString().toStdString(), c.expected);
    EXPECT_EQ(event[u"text"].toString().toStdString(),
              c.expected + "  Disconnect.  31.12.2026 14:05:09");

    const QJsonObject discovery =
        Parse(mqtt::DiscoveryPayload(topics, "st", 3, c.name));
    // An empty name is replaced by one made from the input's number, as the discovery test below
    // checks with in#12.
    if (!c.name.empty()) {
      EXPECT_EQ(discovery[u"name"].toString().toStdString(), c.expected);
    }

    mqtt::LogEvent lost;
    lost.kind = mqtt::EventKind::kLineLost;
    lost.at = kAt;
    lost.detail = c.name;
    EXPECT_EQ(Parse(mqtt::EventPayload(lost, "r1", 8))[u"reason"]
                  .toString()
                  .toStdString(),
              c.expected);
  }
}

TEST(PayloadsTest, TimesAreIsoWithTheirOffsetAndNameTheSameInstant) {
  // The offset has to be numeric, so a UTC time must end in +00:00; a Z would not match. Three
  // digits of milliseconds are required even when they are zero, as at midnight in July.
  const QRegularExpression iso(QStringLiteral(
      R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
  // The last two are in the machine's own zone, one in July and one in January, where the offset
  // may differ. Comparing milliseconds since the epoch holds in whatever zone the test runs.
  for (const QDateTime& at :
       {kAt, kAt.toUTC(), kAt.toOffsetFromUtc(-5 * 3600),
        QDateTime(QDate(2026, 7, 1), QTime(0, 0), Qt::LocalTime),
        QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59, 999), Qt::LocalTime)}) {
    const QString text = mqtt::IsoTime(at);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(iso.match(text).hasMatch());
    EXPECT_EQ(
        QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch(),
        at.toMSecsSinceEpoch());
  }
}

TEST(PayloadsTest, EventsCarryTheirKindsFields) {
  mqtt::LogEvent e;
  e.at = kAt;
  e.language = i18n::lgRussian;
  e.text = "line 1\nline 2";

  e.kind = mqtt::EventKind::kControlStart;
  e.hasStates = true;
  e.states = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
  QJsonObject o = Parse(mqtt::EventPayload(e, QStringLiteral("abc"), 42));
  EXPECT_EQ(o[u"id"].toString(), u"abc:42");
  EXPECT_EQ(o[u"seq"].toInteger(), 42);
  EXPECT_EQ(o[u"kind"].toString(), u"controlStart");
  EXPECT_EQ(o[u"language"].toString(), u"ru");
  EXPECT_EQ(o[u"text"].toString(), u"line 1\nline 2");
  EXPECT_EQ(o[u"time"].toString(), mqtt::IsoTime(kAt));
  ASSERT_EQ(o[u"states"].toArray().size(), 16);
  EXPECT_EQ(o[u"states"].toArray()[15].toInt(), 1);
  EXPECT_EQ(o[u"states"].toArray()[1].toInt(), 0);

  e.hasStates = false;
  e.kind = mqtt::EventKind::kSave;
  // The detail is written under a name that depends on the kind: file here, reason for a lost
  // line.
  e.detail = "/home/op/kelmira/31.12.2026.14.05.09.txt";
  o = Parse(mqtt::EventPayload(e, QStringLiteral("abc"), 43));
  EXPECT_EQ(o[u"file"].toString(), u"/home/op/kelmira/31.12.2026.14.05.09.txt");
  EXPECT_FALSE(o.contains(u"states"));

  e.kind = mqtt::EventKind::kOverflow;
  e.count = 12345;
  o = Parse(mqtt::EventPayload(e, QStringLiteral("abc"), 44));
  EXPECT_EQ(o[u"lost"].toInteger(), 12345);

  // Every kind has a name of its own.
  std::set<std::string> names;
  // The loop relies on the kinds being numbered without gaps from 0 with kOverflow last; a kind
  // added after it would go unchecked. Two kinds sharing a name would make the set smaller than
  // kOverflow + 1.
  for (int k = 0; k <= static_cast<int>(mqtt::EventKind::kOverflow); ++k)
    names.insert(mqtt::EventKindName(static_cast<mqtt::EventKind>(k)));
  EXPECT_EQ(names.size(),
            static_cast<std::size_t>(mqtt::EventKind::kOverflow) + 1);
  EXPECT_EQ(names.count("unknown"), 0u);
}

TEST(PayloadsTest, LineIsOneWordWithTheReasonOfALoss) {
  EXPECT_EQ(mqtt::LinePayload({mqtt::LineState::kIdle, ""}), "idle");
  EXPECT_EQ(mqtt::LinePayload({mqtt::LineState::kOk, ""}), "ok");
  EXPECT_EQ(mqtt::LinePayload({mqtt::LineState::kLost, ""}), "lost");
  EXPECT_EQ(mqtt::LinePayload({mqtt::LineState::kLost, "Input/output error"}),
            "lost: Input/output error");
}

TEST(PayloadsTest, DumpCellsGiveDatesTimesAndMarks) {
  struct Case {
    const char* what;
    mqtt::DumpCell cell;
    QJsonValue date, time;
    const char* mark;
    bool empty;
  };
  const mqtt::States s{};
  // A mark is added onto the date's numbers: 30 to the month for start, 40 to the day for stop. So
  // month 34 and day 51 read as 4 and 11 with both marks, month 30 as a start mark with no month
  // left, and day 45 as a stop mark. Day 255 is no mark. A month of 255 makes the cell empty in
  // these cases, while a month of 13 gives a null date without being empty.
  const Case cases[] = {
      {"plain", {9, 4, 17, 8, 5, 0, s}, "2009-04-17", "08:05:00", "", false},
      {"both marks",
       {9, 34, 51, 8, 5, 0, s},
       "2009-04-11",
       "08:05:00",
       "start stop",
       false},
      {"start mark, month 0",
       {9, 30, 1, 8, 5, 0, s},
       QJsonValue::Null,
       "08:05:00",
       "start",
       false},
      {"stop mark, no day",
       {9, 4, 255, 8, 5, 0, s},
       QJsonValue::Null,
       "08:05:00",
       "",
       false},
      {"stop mark on an empty cell",
       {9, 255, 45, 8, 5, 0, s},
       QJsonValue::Null,
       QJsonValue::Null,
       "stop",
       true},
      {"no calendar holds it",
       {255, 13, 32, 255, 255, 255, s},
       QJsonValue::Null,
       QJsonValue::Null,
       "",
       false},
      {"29 February",
       {24, 2, 29, 23, 59, 59, s},
       "2024-02-29",
       "23:59:59",
       "",
       false},
  };
  mqtt::Dump dump{kAt, {}};
  for (const Case& c : cases) dump.cells.push_back(c.cell);
  dump.cells[0].states[0] = 1;
  const QJsonObject o = Parse(mqtt::DumpPayload(dump));
  EXPECT_EQ(o[u"time"].toString(), mqtt::IsoTime(kAt));
  const QJsonArray cells = o[u"cells"].toArray();
  ASSERT_EQ(cells.size(), std::ssize(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const QJsonObject cell = cells[i].toObject();
    EXPECT_EQ(cell[u"date"], cases[i].date);
    EXPECT_EQ(cell[u"time"], cases[i].time);
    EXPECT_EQ(cell[u"mark"].toString(), QLatin1String(cases[i].mark));
    EXPECT_EQ(cell[u"empty"].toBool(), cases[i].empty);
    EXPECT_EQ(cell[u"states"].toArray().size(), 16);
    // The bytes keep the raw month, mark included: 34 in the second case, where the date says
    // April.
    EXPECT_EQ(cell[u"bytes"].toArray()[1].toInt(), cases[i].cell.month);
  }
  EXPECT_EQ(cells[0].toObject()[u"states"].toArray()[0].toInt(), 1);
  EXPECT_TRUE(
      Parse(mqtt::DumpPayload({kAt, {}}))[u"cells"].toArray().isEmpty());
}

TEST(PayloadsTest, DiscoveryPointsAtTheInputAndTheStatus) {
  const mqtt::Topics topics(QStringLiteral("plant"), QStringLiteral("line-7"));
  const QJsonObject o =
      Parse(mqtt::DiscoveryPayload(topics, QStringLiteral("line-7"), 12, ""));
  EXPECT_EQ(o[u"state_topic"].toString(), u"plant/line-7/input/12");
  // Available while the station is online and its line is not lost.
  const QJsonArray availability = o[u"availability"].toArray();
  ASSERT_EQ(availability.size(), 2);
  EXPECT_EQ(availability[0].toObject()[u"topic"].toString(),
            u"plant/line-7/status");
  EXPECT_EQ(availability[1].toObject()[u"topic"].toString(),
            u"plant/line-7/line");
  // The line's payload may carry a reason after the word, as in lost: Input/output error, so the
  // template has to match the start and not the whole.
  EXPECT_TRUE(availability[1].toObject()[u"value_template"].toString().contains(
      u"startswith('lost')"));
  // Both topics must say available; if one were enough, an online station would hide its lost
  // line.
  EXPECT_EQ(o[u"availability_mode"].toString(), u"all");
  EXPECT_EQ(o[u"device_class"].toString(), u"power");
  // The class is an optional last argument; without it the payload says power, as checked above.
  EXPECT_EQ(
      Parse(mqtt::DiscoveryPayload(topics, QStringLiteral("line-7"), 12, "",
                                   QStringLiteral("door")))[u"device_class"]
          .toString(),
      u"door");
  const QJsonObject device = o[u"device"].toObject();
  EXPECT_EQ(device[u"name"].toString(), u"line-7");
  EXPECT_FALSE(device[u"sw_version"].toString().isEmpty());
  EXPECT_EQ(o[u"unique_id"].toString(), u"line-7_12");
  EXPECT_EQ(o[u"name"].toString(), u"in#12");
  EXPECT_EQ(o[u"payload_on"].toString(), u"1");
  EXPECT_EQ(o[u"payload_not_available"].toString(), u"offline");
}

}  // namespace
