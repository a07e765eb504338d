// The topic layout read back: every topic a station writes is read as its
// kind by the one reader the plant model, the alarms and the recorder use,
// and what does not fit the layout is told apart.
#include "mqtt/topics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mqtt::TopicKind;

// Each builder of Topics is paired with what ReadStationTopic must give back. Inputs 1 and 16
// stand for the two ends of the range, and kinds without a number or a condition read back as 0
// and as an empty condition.
TEST(TopicLayout, EveryTopicAStationWritesReadsBackAsItsKind) {
  const mqtt::Topics t(QStringLiteral("plant"), QStringLiteral("pump-1"));
  struct Case {
    QString topic;
    TopicKind kind;
    int input;
    const char* condition;
  };
  const Case cases[] = {
      {t.status(), TopicKind::kStatus, 0, ""},
      {t.line(), TopicKind::kLine, 0, ""},
      {t.event(), TopicKind::kEvent, 0, ""},
      {t.dump(), TopicKind::kDump, 0, ""},
      {t.input(1), TopicKind::kInput, 1, ""},
      {t.input(16), TopicKind::kInput, 16, ""},
      {t.alarm(QLatin1String(mqtt::kAlarmLineLost)), TopicKind::kAlarm, 0,
       mqtt::kAlarmLineLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic.toStdString());
    // The bytes get a name so that they outlive parts, whose station and condition are compared as
    // views.
    const QByteArray topic = c.topic.toUtf8();
    const auto parts = mqtt::ReadStationTopic("plant", topic);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->station, QByteArrayView("pump-1"));
    EXPECT_EQ(parts->kind, c.kind);
    EXPECT_EQ(parts->input, c.input);
    EXPECT_EQ(parts->condition, QByteArrayView(c.condition));
  }
}

TEST(TopicLayout, WhatDoesNotFitIsToldApart) {
  struct Case {
    const char* topic;
    bool read;  // under the prefix, with a station level
    TopicKind kind;
    const char* station;
  };
  // The prefix has to end at a level: "plantx/pump/status" starts with the same letters and is
  // still not read. "plant//line" is read, with an empty station, so a caller that needs a name
  // must test for it.
  const Case cases[] = {
      {"other/pump/status", false, TopicKind::kOther, ""},
      {"plantx/pump/status", false, TopicKind::kOther, ""},
      {"plant/status", false, TopicKind::kOther, ""},
      {"plant", false, TopicKind::kOther, ""},
      {"plant//line", true, TopicKind::kLine, ""},
      {"plant/pump/status/extra", true, TopicKind::kOther, "pump"},
      {"plant/pump/states", true, TopicKind::kOther, "pump"},
      {"plant/pump/input", true, TopicKind::kOther, "pump"},
      {"plant/pump/alarm/", true, TopicKind::kAlarm, "pump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    const auto parts = mqtt::ReadStationTopic("plant", c.topic);
    // This has to be an ASSERT: the lines below look into parts, and a wrong outcome here would
    // make them meaningless.
    ASSERT_EQ(parts.has_value(), c.read);
    if (!parts) continue;
    EXPECT_EQ(parts->kind, c.kind);
    EXPECT_EQ(parts->station, QByteArrayView(c.station));
  }
  // An input's level is exactly 1 to 16.
  for (const char* level : {"0", "17", "01", "+1", " 1", "1 ", "", "1/2"}) {
    SCOPED_TRACE(level);
    const std::string topic = std::string("plant/pump/input/") + level;
    const auto parts = mqtt::ReadStationTopic("plant", topic.c_str());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->kind, TopicKind::kInput);
    // The kind is still kInput, so 0 is the one sign of a bad number. A caller must test for it
    // before using input - 1 as an index.
    EXPECT_EQ(parts->input, 0);
  }
}

// The "+" is MQTT's wildcard for exactly one level. The second argument may itself hold several
// levels, as "input/+" does, and is appended unchanged.
TEST(TopicLayout, AReaderSubscribesToTheLevelsOfEveryStation) {
  EXPECT_EQ(mqtt::Topics::EveryStation(QStringLiteral("plant"),
                                       QLatin1String(mqtt::level::kEvent)),
            QStringLiteral("plant/+/event"));
  EXPECT_EQ(mqtt::Topics::EveryStation(QStringLiteral("plant"),
                                       QStringLiteral("input/+")),
            QStringLiteral("plant/+/input/+"));
}

}  // namespace
