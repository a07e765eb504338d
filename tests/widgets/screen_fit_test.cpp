// Every window opens within its screen's available area: larger ones
// shrink and move, those that fit stay as they were laid out. On Qt's
// offscreen platform.
#include "widgets/screen_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>

namespace {

QRect Area() { return QApplication::primaryScreen()->availableGeometry(); }

struct WindowCase {
  const char* name;
  // Where its frame would open and how large it is inside, on `area`.
  QRect (*laidOut)(const QRect& area);
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class ShownWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ShownWindow, FitsItsScreen) {
  const ScreenFit fit;
  const QRect area = Area();
  const QRect wanted = GetParam().laidOut(area);
  QWidget window;
  window.move(wanted.topLeft());
  window.resize(wanted.size());
  window.show();
  const QRect frame = window.frameGeometry();
  EXPECT_TRUE(area.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x"
      << frame.height() << " in " << area.width() << "x" << area.height();
  const QSize decoration = frame.size() - window.size();
  const QRect wantedFrame(wanted.topLeft(), wanted.size() + decoration);
  if (area.contains(wantedFrame)) {
    // What fits keeps its place and size.
    EXPECT_EQ(frame, wantedFrame);
  } else {
    // What does not is as large as the screen allows.
    EXPECT_EQ(frame.size(), wantedFrame.size().boundedTo(area.size()));
  }
}

const WindowCase kWindows[] = {
    {"Fits",
     [](const QRect& a) {
       return QRect(a.left() + 43, a.top() + 80, 300, 200);
     }},
    {"TooWide",
     [](const QRect& a) {
       return QRect(a.left() + 43, a.top() + 80, a.width() + 400, 200);
     }},
    {"TooTall",
     [](const QRect& a) {
       return QRect(a.left() + 43, a.top() + 80, 300, a.height());
     }},
    {"OffTheRightEdge",
     [](const QRect& a) {
       return QRect(a.right() - 100, a.top() + 80, 300, 200);
     }},
    {"LargerThanTheScreen",
     [](const QRect& a) {
       return QRect(a.topLeft(), a.size() + QSize(800, 300));
     }},
};
INSTANTIATE_TEST_SUITE_P(Screen, ShownWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.name);
                         });

// Dialogs are windows too; a window's children are not moved.
TEST(ScreenFit, TakesDialogsAndLeavesChildren) {
  const ScreenFit fit;
  QWidget window;
  window.resize(400, 300);
  QWidget child(&window);
  child.setGeometry(350, 250, 200, 200);
  window.show();
  EXPECT_EQ(child.geometry(), QRect(350, 250, 200, 200));
  QDialog dialog(&window);
  dialog.resize(Area().width() + 400, 400);
  dialog.show();
  EXPECT_TRUE(Area().contains(dialog.frameGeometry()));
}

// Without it, nothing is changed.
TEST(ScreenFit, GoneWithItsObject) {
  { const ScreenFit fit; }
  QWidget window;
  window.move(43, 80);
  window.resize(Area().width() + 400, 200);
  window.show();
  EXPECT_EQ(window.width(), Area().width() + 400);
}

}  // namespace
