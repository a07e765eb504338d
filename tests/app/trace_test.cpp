#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <vector>

#include "app/Unit1.h"
#include "logview/log_view.h"
#include "tests/support/fixed_clock.h"

namespace {

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void Receive(std::vector<std::uint8_t> chunk) {
    form.Comm321ReceiveData(chunk.data(), chunk.size());
  }
  QStringList TraceLines() const {
    return form.Memo2->PlainText().split(QLatin1Char('\n'));
  }
  TForm1 form{FixedClockWindow()};
};

TEST_F(Trace, OffWritesNothing) {
  for (int i = 0; i < 50; ++i) {
    Receive({'1', static_cast<std::uint8_t>(i), 0});
    Receive({'3', 1, 2, 3, 4, 5, 6, 7, 8});
  }
  EXPECT_EQ(TraceLines(), QStringList{QStringLiteral("TEST")});
  EXPECT_GT(form.Memo1->LineCount(), 0);
}

TEST_F(Trace, ButtonShowsAndHidesWithoutTouchingTheLines) {
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(form.Button4Tag(), 1);
  EXPECT_TRUE(form.Memo2->isVisible());
  Receive({'5', 0, 255});
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(form.Button4Tag(), 0);
  EXPECT_FALSE(form.Memo2->isVisible());
  Receive({'5', 1, 1});  // off: not traced
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(TraceLines(),
            (QStringList{"TEST", "14:05:09 21.01.2010",
                         "5\\x00\\xff input string", "0num", "255num"}));
}

struct TraceCase {
  const char* name;
  std::vector<std::uint8_t> chunk;
  QStringList lines;  // after the arrival line
};
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class TraceLinesPerChunk : public Trace,
                           public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceLinesPerChunk, WritesItsLines) {
  form.Button4Click();
  Receive(GetParam().chunk);
  QStringList expected{"TEST", "14:05:09 21.01.2010"};
  expected += GetParam().lines;
  EXPECT_EQ(TraceLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, TraceLinesPerChunk,
    ::testing::Values(TraceCase{"MemoryDump",
                                {'3', 9, 4, 17, 8, 5, 0, 1, 128},
                                {"3\\x09\\x04 input string"}},
                      TraceCase{"InputChange",
                                {'1', 0, 0},
                                {"1\\x00\\x00 input string", "0num", "0num",
                                 "1111111111111111"}},
                      TraceCase{"ControlStart",
                                {'0', 255, 1},
                                {"0\\xff\\x01 input string", "255num", "1num"}},
                      TraceCase{"ControlStop",
                                {'2', 'A', 'B'},
                                {"2AB input string", "65num", "66num"}},
                      TraceCase{
                          "NoKind",
                          {0, 7},
                          {"\\x00\\x07\\x00 input string", "7num", "0num"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
