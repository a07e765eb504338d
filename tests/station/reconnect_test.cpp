// The rules of a run that waits for its line: when a loss saves, how long
// the line was away, and the two log lines in each language.
#include "station/reconnect.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using reconnect::Clock;
using reconnect::LineWatch;

// The caller passes in the time points, so the gap is exact and the test never sleeps: lost at 5 s
// and back at 17 s gives 12 s. A run that ends while its line is away must clear the waiting state
// as well as the running one.
TEST(LineWatch, WaitsFromTheLossUntilTheLineIsBackAndMeasuresTheGap) {
  LineWatch watch;
  EXPECT_FALSE(watch.Waiting());
  watch.RunStarted();
  const Clock::time_point t0{};
  watch.LineLost(t0 + 5s);
  EXPECT_TRUE(watch.Waiting());
  EXPECT_EQ(watch.LineBack(t0 + 17s), 12s);
  EXPECT_FALSE(watch.Waiting());
  EXPECT_TRUE(watch.Running());
  watch.LineLost(t0 + 20s);
  watch.RunEnded();
  EXPECT_FALSE(watch.Waiting());
  EXPECT_FALSE(watch.Running());
}

// A line that keeps failing saves the log once, not at every loss: only a
// loss after new lines (the start line, a chunk) saves.
TEST(LineWatch, ALossSavesOnlyWhenLinesCameSinceTheLastOne) {
  LineWatch watch;
  const Clock::time_point t0{};
  watch.RunStarted();
  // Starting the run already counts as new lines, so the first loss saves before any data has
  // arrived.
  EXPECT_TRUE(watch.LineLost(t0).save);
  watch.LineBack(t0 + 1s);
  // The line came back but brought nothing, so there is nothing new to save; DataArrived below
  // makes the next loss save again.
  EXPECT_FALSE(watch.LineLost(t0 + 1s).save);
  watch.LineBack(t0 + 2s);
  watch.DataArrived();
  EXPECT_TRUE(watch.LineLost(t0 + 2s).save);
  watch.RunStarted();  // a new run
  EXPECT_TRUE(watch.LineLost(t0 + 3s).save);
}

struct AwayCase {
  Clock::duration away;
  const char* text;
};

// Part of a second counts as a whole one, so 400 ms reads 0:00:01 and only a gap of zero or less
// reads 0:00:00. Hours are neither padded nor carried into days: 100 h stays 100:00:00, and 3725 s
// splits into 1:02:05.
TEST(AwayText, HoursMinutesSecondsRoundedUp) {
  const AwayCase cases[] = {
      {0s, "0:00:00"},          {400ms, "0:00:01"},
      {12s, "0:00:12"},         {12s + 1ms, "0:00:13"},
      {59min + 59s, "0:59:59"}, {1h + 2min + 5s, "1:02:05"},
      {100h, "100:00:00"},      {-3s, "0:00:00"},
  };
  for (const AwayCase& c : cases) {
    // A failure prints the milliseconds, because the rounded text would not tell 12 s + 1 ms from
    // 13 s.
    EXPECT_EQ(reconnect::AwayText(c.away), c.text)
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.away)
               .count();
  }
}

// The two lost lines differ only in the reason after the colon: one is translated, the other is a
// system text that stays the same in each language.
struct LinesCase {
  i18n::Language language;
  const char* lostHungUp;
  const char* lostOther;
  const char* back;
};

TEST(ReconnectLines, DatedLikeTheStartLineInEachLanguage) {
  const LinesCase cases[] = {
      {i18n::lgLatvian,
       " SAKARI ZUDUŠI 21.01.2010 14:05:09 COM3: līnija tika pārtraukta",
       " SAKARI ZUDUŠI 21.01.2010 14:05:09 COM3: Input/output error",
       " SAKARI ATJAUNOTI 21.01.2010 14:05:09 COM3, pārtraukums 0:01:05"},
      {i18n::lgRussian,
       " СВЯЗЬ ПОТЕРЯНА 21.01.2010 14:05:09 COM3: линия была разорвана",
       " СВЯЗЬ ПОТЕРЯНА 21.01.2010 14:05:09 COM3: Input/output error",
       " СВЯЗЬ ВОССТАНОВЛЕНА 21.01.2010 14:05:09 COM3, перерыв 0:01:05"},
      {i18n::lgEnglish,
       " LINE LOST 21.01.2010 14:05:09 COM3: the line was hung up",
       " LINE LOST 21.01.2010 14:05:09 COM3: Input/output error",
       " LINE BACK 21.01.2010 14:05:09 COM3, away for 0:01:05"},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.language);
    // LineLostLine takes a finished reason and does not translate it, so the caller picks the
    // hang-up text by the log's language.
    EXPECT_EQ(reconnect::LineLostLine(c.language, "21.01.2010", "14:05:09",
                                      "COM3", i18n::LineHungUpText[c.language]),
              c.lostHungUp);
    EXPECT_EQ(reconnect::LineLostLine(c.language, "21.01.2010", "14:05:09",
                                      "COM3", "Input/output error"),
              c.lostOther);
    // The gap goes in as a duration and comes out in the AwayText form: 65 s reads 0:01:05.
    EXPECT_EQ(reconnect::LineBackLine(c.language, "21.01.2010", "14:05:09",
                                      "COM3", std::chrono::seconds(65)),
              c.back);
  }
}

// The reason takes the log's language from the failure's kind; only the
// system's own reason stays as the system gave it.
TEST(LineLostReason, FromTheKindInTheLogsLanguage) {
  using comm32::ErrorKind;
  // Every row is given the same system text, so a row that expects other words shows that the kind
  // replaced it. Only the kReadFailed and kOther rows let it through, even where the log is
  // Latvian or Russian.
  const struct {
    ErrorKind kind;
    i18n::Language language;
    const char* reason;
  } cases[] = {
      {ErrorKind::kPortMissing, i18n::lgLatvian, "ports nav atrodams"},
      {ErrorKind::kPortMissing, i18n::lgRussian, "порт не найден"},
      {ErrorKind::kPortMissing, i18n::lgEnglish, "the port is not there"},
      {ErrorKind::kPortBusy, i18n::lgEnglish, "another program holds the port"},
      {ErrorKind::kOpenFailed, i18n::lgLatvian, "portu neizdevās atvērt"},
      {ErrorKind::kHangUp, i18n::lgRussian, "линия была разорвана"},
      {ErrorKind::kHangUp, i18n::lgEnglish, "the line was hung up"},
      {ErrorKind::kReadFailed, i18n::lgLatvian, "Input/output error"},
      {ErrorKind::kOther, i18n::lgRussian, "Input/output error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        reconnect::LineLostReason(c.kind, "Input/output error", c.language),
        c.reason)
        << static_cast<int>(c.kind) << " " << c.language;
  }
}

}  // namespace
