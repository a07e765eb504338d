// The log view Memo1: its scrolling and selection logic alone, then the real
// widget on the offscreen platform, driven by mouse and key events.
#include "logview/log_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "decoder/report_decoder.h"
#include "logview/log_rows.h"
#include "logview/log_selection.h"
#include "tests/support/case_name.h"
#include "tests/support/dump.h"
#include "tests/support/fake_host.h"
#include "tests/support/fixed_clock.h"
#include "wire/contract.h"

// Failures show the text, not its UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// --- LogScroller
// --------------------------------------------------------------

// A scroller over lines whose display rows the test sets; lines not set
// have one row.
struct Rows {
  // The scroller reads this vector through its callback, so a test can assign new row counts
  // mid-way and then call Relayout to have them taken up.
  std::vector<int> rows;
  // The callback captures this, so a copied or moved Rows would still read the vector of the
  // object it came from; keep it as a local that stays in place.
  LogScroller scroller{[this](int line) {
    return line < static_cast<int>(rows.size()) ? rows[line] : 1;
  }};
  // The view height is set before a test gives a line count, so the first SetLineCount already has
  // a view to place the end in.
  explicit Rows(int viewRows, std::vector<int> r = {}) : rows(std::move(r)) {
    scroller.SetViewRows(viewRows);
  }
};

TEST(LogScroller, FollowsTheEndAsLinesArrive) {
  Rows v(5);
  v.scroller.SetLineCount(3);  // fits: the top is the end
  EXPECT_EQ(v.scroller.Top(), (RowPos{0, 0}));
  EXPECT_TRUE(v.scroller.Following());
  v.scroller.SetLineCount(10);
  EXPECT_EQ(v.scroller.Top(), (RowPos{5, 0}));
  EXPECT_EQ(v.scroller.BarMaximum(), 5);
  EXPECT_EQ(v.scroller.BarValue(), 5);
}

// Ten lines start at top 5, and two rows up gives 3, which ends the following. Growth to 20 lines
// then changes the bar's maximum to 15 but not its value. Reaching the end by scrolling is enough
// to follow again, so 25 lines give top 20.
TEST(LogScroller, ScrolledUpStaysWhileLinesArriveAndFollowsAgainAtTheEnd) {
  Rows v(5);
  v.scroller.SetLineCount(10);
  v.scroller.ScrollRows(-2);
  EXPECT_EQ(v.scroller.Top(), (RowPos{3, 0}));
  EXPECT_FALSE(v.scroller.Following());

  v.scroller.SetLineCount(20);
  EXPECT_EQ(v.scroller.Top(), (RowPos{3, 0}));
  EXPECT_EQ(v.scroller.BarValue(), 3);
  EXPECT_EQ(v.scroller.BarMaximum(), 15);

  v.scroller.ScrollRows(100);  // down as far as it goes: the end
  EXPECT_TRUE(v.scroller.Following());
  v.scroller.SetLineCount(25);
  EXPECT_EQ(v.scroller.Top(), (RowPos{20, 0}));
}

// Hold pauses the following without forgetting it. The top stays at 5 while the count grows from
// 10 to 30, and letting go jumps to 30 - 5 = 25.
TEST(LogScroller, HeldForASelectionArrivingLinesDoNotMoveTheView) {
  Rows v(5);
  v.scroller.SetLineCount(10);
  v.scroller.Hold(true);
  v.scroller.SetLineCount(30);
  EXPECT_EQ(v.scroller.Top(), (RowPos{5, 0}));
  v.scroller.Hold(false);  // following before: back to the end
  EXPECT_EQ(v.scroller.Top(), (RowPos{25, 0}));
  EXPECT_TRUE(v.scroller.Following());
}

TEST(LogScroller, TheScrollBarsMaximumShowsTheEndOfAWrappedLastLine) {
  // The last line wraps to 4 rows in a view of 3: the end shows its rows
  // 1 to 3.
  Rows v(3, {1, 3, 1, 4});
  v.scroller.SetLineCount(4);
  EXPECT_EQ(v.scroller.EndTop(), (RowPos{3, 1}));
  EXPECT_EQ(v.scroller.BarMaximum(), 4);
  EXPECT_EQ(v.scroller.BarValue(), 4);

  v.scroller.ScrollToLine(3);
  EXPECT_EQ(v.scroller.Top(), (RowPos{3, 0}));
  EXPECT_FALSE(v.scroller.Following());
  EXPECT_EQ(v.scroller.BarValue(), 3);

  v.scroller.ScrollToLine(0);
  EXPECT_EQ(v.scroller.Top(), (RowPos{0, 0}));
  // The maximum, 4, is no line index here, as the lines run from 0 to 3. ScrollToLine has to take
  // it as the end, or dragging the handle fully down could not show the last row.
  v.scroller.ScrollToLine(v.scroller.BarMaximum());
  EXPECT_EQ(v.scroller.Top(), (RowPos{3, 1}));
  EXPECT_TRUE(v.scroller.Following());
}

TEST(LogScroller, EmptyingGoesBackToTheTopAndFollows) {
  Rows v(5);
  v.scroller.SetLineCount(50);
  // Scrolling away from the end first turns following off, so the checks below prove that emptying
  // turns it on again. The 8 lines that come later then give top 8 - 5 = 3.
  v.scroller.ScrollToLine(7);
  ASSERT_FALSE(v.scroller.Following());
  v.scroller.SetLineCount(0);
  EXPECT_EQ(v.scroller.Top(), (RowPos{0, 0}));
  EXPECT_TRUE(v.scroller.Following());
  EXPECT_EQ(v.scroller.BarMaximum(), 0);
  v.scroller.SetLineCount(8);
  EXPECT_EQ(v.scroller.Top(), (RowPos{3, 0}));
}

TEST(LogScroller, AWiderViewThatShowsTheEndFollowsAgain) {
  Rows v(3, {2, 2, 2, 2});
  v.scroller.SetLineCount(4);
  v.scroller.ScrollToLine(0);
  ASSERT_FALSE(v.scroller.Following());
  // The scroller is not told of this change until Relayout. At that point the view still has 3
  // rows, so the 4 lines do not fit and the top stays at the start; a view of 10 rows shows them
  // all, which makes the start the end as well.
  v.rows = {1, 1, 1, 1};  // wider: nothing wraps any more
  v.scroller.Relayout();
  EXPECT_EQ(v.scroller.Top(), (RowPos{0, 0}));
  v.scroller.SetViewRows(10);
  EXPECT_TRUE(v.scroller.Following());
}

// One call of Advance: where it starts, how many rows it is asked to move, where it must arrive
// and how many rows it must report.
struct AdvanceCase {
  RowPos from;
  int delta;
  RowPos to;
  // Signed like delta, and nearer to zero than delta when the first or last row stops the move.
  int moved;
};

// GoogleTest finds this by the argument's type and prints it for a failing case in place of the
// raw bytes.
void PrintTo(const AdvanceCase& c, std::ostream* os) {
  *os << "(" << c.from.line << "," << c.from.row << ") by " << c.delta;
}

class LogScrollerAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(LogScrollerAdvance, MovesByDisplayRowsWithinTheLines) {
  // The seven rows in order are (0,0), (1,0), (1,1), (1,2), (2,0), (3,0) and (3,1). From (3,1),
  // three rows back pass (3,0) and (2,0) and arrive at (1,2); from (0,0), a move of 99 stops after
  // 6.
  Rows v(3, {1, 3, 1, 2});
  v.scroller.SetLineCount(4);
  RowPos pos = GetParam().from;
  // Advance changes pos in place and returns the rows it moved, so both results need a check.
  EXPECT_EQ(v.scroller.Advance(pos, GetParam().delta), GetParam().moved);
  EXPECT_EQ(pos, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogScrollerAdvance,
    ::testing::Values(AdvanceCase{{0, 0}, 1, {1, 0}, 1},
                      AdvanceCase{{0, 0}, 3, {1, 2}, 3},
                      AdvanceCase{{1, 1}, 2, {2, 0}, 2},
                      AdvanceCase{{0, 0}, 99, {3, 1}, 6},  // stops at the last
                      AdvanceCase{{3, 1}, -3, {1, 2}, -3},
                      AdvanceCase{{2, 0}, -99, {0, 0}, -4},  // and the first
                      AdvanceCase{{1, 2}, 0, {1, 2}, 0}),
    [](const auto& info) {
      // A test name may hold letters, digits and underscores, and a negative delta brings a minus
      // sign, so that part goes through CaseName.
      const AdvanceCase& c = info.param;
      return "From" + std::to_string(c.from.line) + "_" +
             std::to_string(c.from.row) + "By" +
             CaseName(std::to_string(c.delta));
    });

TEST(LogScroller, ShowRowScrollsAsLittleAsNeeded) {
  Rows v(4);
  v.scroller.SetLineCount(100);
  v.scroller.ScrollToLine(10);
  v.scroller.ShowRow({12, 0});  // in sight already
  EXPECT_EQ(v.scroller.Top(), (RowPos{10, 0}));
  v.scroller.ShowRow({20, 0});  // below: it becomes the bottom row
  EXPECT_EQ(v.scroller.Top(), (RowPos{17, 0}));
  v.scroller.ShowRow({5, 0});  // above: it becomes the top row
  EXPECT_EQ(v.scroller.Top(), (RowPos{5, 0}));
  EXPECT_FALSE(v.scroller.Following());
  v.scroller.ShowRow({99, 0});
  EXPECT_TRUE(v.scroller.Following());
}

// --- Selection and the text a copy takes -------------------------------------

void Fill(logstore::LogLines& store, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) store.Append(line);
}

// A range and the text it must give. The start column is included and the end column is not:
// columns 0 to 4 of the first line are the four characters of "NDP2".
struct TextCase {
  TextPos start;
  TextPos end;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << "(" << c.start.line << "," << c.start.column << ")-(" << c.end.line
      << "," << c.end.column << ")";
}

class SelectedTextOf : public ::testing::TestWithParam<TextCase> {};

TEST_P(SelectedTextOf, CutsTheEndLinesAndJoinsByNewline) {
  // Columns count UTF-16 units: "ē" and "в" are one column, two bytes.
  logstore::LogLines store;
  Fill(store, {"NDP2  ieslēgts", "вывод#1 - NDP2", "", "last"});
  EXPECT_EQ(SelectedText(store, GetParam().start, GetParam().end).toStdString(),
            GetParam().text);
}

// An end at column 0 of the next line takes the line break and nothing after it, so {0,0} to {1,0}
// ends in a newline. A start equal to the end gives no text, even on an empty line.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SelectedTextOf,
    ::testing::Values(
        TextCase{{0, 0}, {0, 4}, "NDP2"}, TextCase{{0, 6}, {0, 11}, "ieslē"},
        TextCase{{0, 6}, {1, 5}, "ieslēgts\nвывод"},
        TextCase{{1, 10}, {3, 4}, "NDP2\n\nlast"},
        TextCase{{0, 0}, {1, 0}, "NDP2  ieslēgts\n"},
        TextCase{{0, 12}, {0, 99}, "ts"},  // past the end counts as the end
        TextCase{{2, 0}, {2, 0}, ""},
        TextCase{{0, 0}, {3, 4}, "NDP2  ieslēgts\nвывод#1 - NDP2\n\nlast"}),
    [](const auto& info) {
      const TextCase& c = info.param;
      return "From" + std::to_string(c.start.line) + "_" +
             std::to_string(c.start.column) + "To" +
             std::to_string(c.end.line) + "_" + std::to_string(c.end.column);
    });

// Positions can outlive the lines they pointed at, so a range in a store without lines must give
// empty text and not read a line.
TEST(SelectedText, OfAnEmptyStoreIsEmpty) {
  const logstore::LogLines store;
  EXPECT_TRUE(SelectedText(store, {0, 0}, {3, 3}).isEmpty());
}

TEST(LogSelection, SpansOfTheLinesItCovers) {
  LogSelection s;
  // The first position is the fixed end and the second is the cursor. Start gives the earlier of
  // the two, whichever way the drag went.
  s.Select({2, 4}, {0, 3});  // dragged upwards: the cursor comes first
  EXPECT_EQ(s.Start(), (TextPos{0, 3}));
  EXPECT_EQ(s.SpanOf(0, 10), (LogSelection::Span{3, 10, true}));
  // An empty line inside the selection still has a span, of no width, because its line break is
  // selected.
  EXPECT_EQ(s.SpanOf(1, 0), (LogSelection::Span{0, 0, true}));
  EXPECT_EQ(s.SpanOf(2, 10), (LogSelection::Span{0, 4, false}));
  EXPECT_FALSE(s.SpanOf(3, 10));
  s.Select({0, 10}, {1, 0});  // only the line break of line 0
  EXPECT_EQ(s.SpanOf(0, 10), (LogSelection::Span{10, 10, true}));
  EXPECT_FALSE(s.SpanOf(1, 5));
  // MoveTo puts both ends in one place, and an empty selection has no span on any line, not even
  // the cursor's.
  s.MoveTo({0, 2});
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.SpanOf(0, 10));
}

// The result is a pair of columns, the second one past the end. A word touching the column from
// the left wins over the character at the column: column 18 holds the full stop after "21", yet
// gives 16 to 18. Column 5 has a blank on both sides, so it gives just itself, 5 to 6.
TEST(WordAt, TheWordAroundAColumnOrTheCharacterThere) {
  const QString text = QStringLiteral("CDP2  ieslēgts  21.01.2010");
  using P = std::pair<int, int>;
  EXPECT_EQ(WordAt(text, 0), (P{0, 4}));
  EXPECT_EQ(WordAt(text, 2), (P{0, 4}));
  EXPECT_EQ(WordAt(text, 4), (P{0, 4}));  // just after the word
  EXPECT_EQ(WordAt(text, 9), (P{6, 14}));
  EXPECT_EQ(WordAt(text, 5), (P{5, 6}));  // between two blanks
  EXPECT_EQ(WordAt(text, 18), (P{16, 18}));
  // Without text there is no character to fall back on, so the range is empty.
  EXPECT_EQ(WordAt(QString(), 0), (P{0, 0}));
}

// --- The widget
// ----------------------------------------------------------------

std::vector<std::string> NumberedLines(int count) {
  // The number at the end makes each line different, so a lost, doubled or swapped line shows up
  // in a comparison. The "ē" keeps byte and column counts apart.
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back("NDP2  ieslēgts  21.01.2010 14:05:09 #" +
                    std::to_string(i));
  }
  return lines;
}

// The text a copy of whole lines must give: newlines between the lines and none after the last.
QString Joined(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list.join(QLatin1Char('\n'));
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
               Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // A move is caused by no button, so the held ones are in buttons alone. For a release, buttons
  // is the state afterwards, which is why callers pass NoButton there.
  const Qt::MouseButton button =
      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons,
                    modifiers);
  // sendEvent returns after the widget has handled the event, so a test can check the result on
  // its next line.
  QApplication::sendEvent(widget, &event);
}

void SendWheel(QWidget* widget, int notches, QPoint direction = {0, 1},
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPoint pos(10, 10);
  // One notch of a usual wheel is 120 units of angle. Positive notches scroll up or left: 2
  // notches with the default direction send (0, 240).
  QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(),
                    direction * 120 * notches, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

class LogViewWidget : public ::testing::Test {
 protected:
  LogViewWidget() {
    // The size decides how many rows are in sight and where lines wrap, so the row counts in these
    // tests depend on it.
    view.resize(409, 505);  // the window's log view
    view.show();
  }

  void SetUp() override {
    // The checks are here and not in the constructor because a fatal assertion returns from its
    // function, which a constructor does not allow. When it fails, the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The clipboard is shared by the whole process; text left by an earlier test could make a copy
    // that did nothing look right.
    QGuiApplication::clipboard()->clear();
  }

  // Appends like one chunk does, and waits for the view to show it.
  void Append(const std::vector<std::string>& lines) {
    // AppendLine fills the store, and LinesAppended then announces the whole chunk once. The
    // scroller may take up the new count later from the event loop, so the helper waits until both
    // counts agree before a test looks at positions.
    for (const std::string& line : lines) view.AppendLine(line);
    view.LinesAppended();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.Scroller().LineCount() == view.LineCount(); }));
  }

  QWidget* Viewport() { return view.viewport(); }
  QScrollBar* Bar() { return view.verticalScrollBar(); }
  QString Clipboard() { return QGuiApplication::clipboard()->text(); }

  void Drag(TextPos from, TextPos to) {
    // Both points are taken before the press, in the viewport's coordinates, so both positions
    // must be in sight when Drag is called. The stop half-way makes the selection grow in steps,
    // as with a real mouse.
    const QPoint a = view.CursorRect(from).center();
    const QPoint b = view.CursorRect(to).center();
    SendMouse(Viewport(), QEvent::MouseButtonPress, a, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseMove, b, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseButtonRelease, b, Qt::NoButton);
  }

  LogView view;
};

TEST_F(LogViewWidget, HoldsTheLinesInOrderAndByIndex) {
  const std::vector<std::string> lines = {"first", "вывод#2 - N1IP1", "",
                                          "ieslēgts"};
  Append(lines);
  // A second chunk must go on from index 4 and not start again.
  Append({"after"});
  ASSERT_EQ(view.LineCount(), 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(view.LineText(i).toStdString(), lines[i]);
    EXPECT_EQ(view.Lines().Line(i), lines[i]);
  }
  EXPECT_EQ(view.LineText(4), QStringLiteral("after"));
}

TEST_F(LogViewWidget, ClearEmptiesTheStoreTheSelectionAndTheScrollBar) {
  Append(NumberedLines(500));
  view.SelectAll();
  // This turns following off, so the refill at the end of the test shows that Clear resets it.
  Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
  view.Clear();
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_EQ(view.Scroller().LineCount(), 0);
  EXPECT_TRUE(view.Selection().IsEmpty());
  EXPECT_TRUE(view.SelectedText().isEmpty());
  EXPECT_EQ(Bar()->maximum(), 0);
  // Filling again follows the end, wherever the operator had scrolled to.
  Append(NumberedLines(500));
  EXPECT_TRUE(view.Scroller().Following());
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
}

TEST_F(LogViewWidget, FollowsTheEndUnlessTheOperatorScrolledUp) {
  Append(NumberedLines(1000));
  // The view has room for far fewer than 100 rows, so with 1000 lines the end lies beyond 900
  // whatever the exact font height.
  EXPECT_GT(Bar()->maximum(), 900);
  EXPECT_EQ(Bar()->value(), Bar()->maximum());
  const QRect lastRow = view.CursorRect({999, 0});
  EXPECT_TRUE(Viewport()->rect().contains(lastRow)) << lastRow.y();

  SendWheel(Viewport(), 2);  // up
  const RowPos top = view.Scroller().Top();
  const int value = Bar()->value();
  EXPECT_LT(value, Bar()->maximum());
  // The 100 new lines make the bar longer, but neither the top row nor the bar's value may change
  // while the operator reads further up.
  Append(NumberedLines(100));
  EXPECT_EQ(view.Scroller().Top(), top);
  EXPECT_EQ(Bar()->value(), value);
  EXPECT_FALSE(view.Scroller().Following());

  Bar()->triggerAction(QAbstractSlider::SliderToMaximum);  // back to the end
  Append(NumberedLines(100));
  EXPECT_TRUE(view.Scroller().Following());
  EXPECT_EQ(view.Scroller().Top(), view.Scroller().EndTop());
  EXPECT_EQ(Bar()->value(), Bar()->maximum());

  Bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_FALSE(view.Scroller().Following());
  SendWheel(Viewport(), -100);  // down past the end
  EXPECT_TRUE(view.Scroller().Following());
}

TEST_F(LogViewWidget, ADragHoldsTheViewUntilReleasedOrTheFocusGoes) {
  Append(NumberedLines(100));
  // A point in the viewport, not in the text: after the view moves, the same point lies on another
  // line, which is all the second press below needs.
  const QPoint at = view.CursorRect({99, 2}).center();
  SendMouse(Viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
  const RowPos top = view.Scroller().Top();
  Append(NumberedLines(50));
  EXPECT_EQ(view.Scroller().Top(), top);  // still while selecting
  SendMouse(Viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_EQ(view.Scroller().Top(), view.Scroller().EndTop());
  EXPECT_EQ(view.SelectedText(), QString());  // a click selects nothing

  // A modal box taking the focus mid-drag ends the drag as a release would,
  // so the view does not stay held with nobody holding it.
  SendMouse(Viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
  Append(NumberedLines(10));
  // Shows that the press really holds the view; without this check the one after the focus event
  // could pass with no hold at all.
  EXPECT_NE(view.Scroller().Top(), view.Scroller().EndTop());
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  // Keyboard focus belongs to the view, so this event goes to the view itself, while the mouse
  // events go to its viewport.
  QApplication::sendEvent(&view, &focusOut);
  EXPECT_EQ(view.Scroller().Top(), view.Scroller().EndTop());
  Append(NumberedLines(10));
  EXPECT_EQ(view.Scroller().Top(), view.Scroller().EndTop());
}

TEST_F(LogViewWidget, ALongLineWrapsOnScreenButStaysOneLine) {
  std::string longLine;
  // Sixty pieces of 16 columns make 960 columns, far more than one row of the view can take.
  for (int i = 0; i < 60; ++i) longLine += "CVOSM  ieslēgts ";
  Append({"short", longLine, "after"});
  EXPECT_EQ(view.LineCount(), 3);
  EXPECT_EQ(view.DisplayRowCount(0), 1);
  const int rows = view.DisplayRowCount(1);
  EXPECT_GT(rows, 3);
  EXPECT_EQ(view.Lines().Line(1), longLine);

  view.resize(250, 505);  // narrower: more rows, still one line
  EXPECT_GT(view.DisplayRowCount(1), rows);
  EXPECT_EQ(view.LineCount(), 3);

  // Wrapping is only a matter of display: the copied text has newlines between the three lines and
  // none where a row was broken.
  view.SelectAll();
  EXPECT_EQ(view.SelectedText(), Joined({"short", longLine, "after"}));
}

// Unwrapped, as the trace view runs: a long line is one row and the view
// scrolls sideways to it; the mouse and the caret follow the scrolled text.
TEST_F(LogViewWidget, UnwrappedALongLineScrollsSideways) {
  view.SetWrapping(false);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.resize(129, 217);  // the window's trace view
  std::string longLine;
  // Ten pieces of 3 characters and thirty of 4 make 150, all ASCII, so the byte length is also the
  // number of columns. The line ends in "w39" and a blank.
  for (int i = 0; i < 40; ++i) longLine += "w" + std::to_string(i) + " ";
  Append({"TEST", longLine, "0num"});
  QScrollBar* side = view.horizontalScrollBar();
  EXPECT_EQ(view.DisplayRowCount(1), 1);
  // The bar's range may be set later from the event loop, so the test waits for it before relying
  // on sideways scrolling.
  ASSERT_TRUE(QTest::qWaitFor([&] { return side->maximum() > 0; }));
  EXPECT_EQ(side->value(), 0);

  // The caret at the end of the long line brings that end into view.
  const int length = static_cast<int>(longLine.size());
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.Selection().Cursor(), (TextPos{1, length}));
  EXPECT_GT(side->value(), 0);
  EXPECT_TRUE(Viewport()->rect().contains(view.CursorRect({1, length})))
      << view.CursorRect({1, length}).x();

  // A drag over the scrolled text selects what is under the mouse.
  Drag({1, length - 4}, {1, length - 1});
  // Columns 146 to 149 are the "w39" before the last blank. The view is scrolled to the right
  // here, so a mouse position taken without the scroll offset would select text near the start of
  // the line.
  EXPECT_EQ(view.SelectedText(),
            QString::fromStdString(longLine.substr(longLine.size() - 4, 3)));

  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(side->value(), 0);

  // A sideways wheel, or Shift with the wheel, scrolls sideways only.
  const RowPos top = view.Scroller().Top();
  SendWheel(Viewport(), -1, {1, 0});
  const int sideways = side->value();
  EXPECT_GT(sideways, 0);
  // The same downward notch without Shift would scroll the lines; with it, the movement goes to
  // the horizontal bar.
  SendWheel(Viewport(), -1, {0, 1}, Qt::ShiftModifier);
  EXPECT_GT(side->value(), sideways);
  SendWheel(Viewport(), 5, {1, 0});
  EXPECT_EQ(side->value(), 0);
  EXPECT_EQ(view.Scroller().Top(), top);

  view.SelectAll();
  EXPECT_EQ(view.SelectedText(), Joined({"TEST", longLine, "0num"}));
  EXPECT_EQ(view.PlainText(), Joined({"TEST", longLine, "0num"}));

  // The width of the longest line must go with the lines, or the bar would still offer room to
  // scroll over nothing.
  view.Clear();
  EXPECT_EQ(side->maximum(), 0);
}

// A screen reader reads the lines in sight, the caret and the selection
// among them, and can move both.
TEST_F(LogViewWidget, AScreenReaderGetsTheLinesInSightAndTheSelection) {
  const std::vector<std::string> lines = NumberedLines(100);
  Append(lines);
  // Qt keeps and owns this interface, so the test does not delete it.
  QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(self, nullptr);
  QAccessibleTextInterface* text = self->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(self->role(), QAccessible::EditableText);
  EXPECT_TRUE(self->state().readOnly);
  EXPECT_TRUE(self->state().multiLine);

  // Following the end: the text is the last lines, as many as are in sight.
  const QStringList inSight =
      text->text(0, text->characterCount()).split(QLatin1Char('\n'));
  const int rows = view.Scroller().ViewRows();
  ASSERT_GE(inSight.size(), rows);
  ASSERT_LE(inSight.size(), rows + 1);  // a last row cut by the frame
  EXPECT_EQ(inSight.back().toStdString(), lines.back());
  EXPECT_EQ(inSight.front().toStdString(), lines[100 - inSight.size()]);
  EXPECT_EQ(self->text(QAccessible::Value),
            text->text(0, text->characterCount()));
  EXPECT_EQ(text->selectionCount(), 0);

  // The operator selects with the mouse: the reader sees the same text.
  const int last = static_cast<int>(lines.size()) - 1;
  Drag({last - 1, 3}, {last, 5});
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(text->text(start, end), view.SelectedText());
  // The drag went downwards, so the cursor is at the later end of the selection.
  EXPECT_EQ(text->cursorPosition(), end);

  // The reader selects: the view selects the same text and can copy it.
  const int lineStart = static_cast<int>(text->text(0, text->characterCount())
                                             .lastIndexOf(QLatin1Char('\n'))) +
                        1;
  // Offsets count from the first character in sight, newlines included. The last line begins just
  // after the last newline, so 2 characters further is its column 2.
  text->setSelection(0, lineStart + 2, lineStart + 9);
  EXPECT_EQ(view.SelectedText(), text->text(lineStart + 2, lineStart + 9));
  EXPECT_EQ(view.Selection().Start(), (TextPos{last, 2}));
  text->setCursorPosition(lineStart);
  EXPECT_TRUE(view.Selection().IsEmpty());
  EXPECT_EQ(view.Selection().Cursor(), (TextPos{last, 0}));

  // Characters have their place on the screen, and the place its character.
  for (int offset : {0, 5, lineStart + 3}) {
    // The middle of the character's box must lead back to the same offset. Offset 5 is a blank,
    // which also needs a width, or it could not be hit.
    const QRect rect = text->characterRect(offset);
    EXPECT_GT(rect.width(), 0) << offset;
    EXPECT_EQ(text->offsetAtPoint(rect.center()), offset);
  }

  // Scrolled to the top by the bar, the text is the first lines, and the
  // selection at the end, out of sight, is none of it.
  Drag({last - 1, 3}, {last, 5});
  // Scrolling by the bar leaves the cursor and the selection where they were; the text given to
  // the reader is what changes.
  Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(text->text(0, text->characterCount())
                .split(QLatin1Char('\n'))
                .front()
                .toStdString(),
            lines[0]);
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_FALSE(view.Selection().IsEmpty());
  // A cursor below the lines in sight is reported as the end of the text, since it has no offset
  // of its own there.
  EXPECT_EQ(text->cursorPosition(), text->characterCount());
}

TEST_F(LogViewWidget, SelectAllAndCopyGiveTheLinesJoinedByNewline) {
  const std::vector<std::string> lines = NumberedLines(300);
  Append(lines);
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), Joined(lines));
}

TEST_F(LogViewWidget, TheContextMenuCopiesAndSelectsAll) {
  const std::vector<std::string> lines = {"one", "two", "three"};
  Append(lines);
  // A right click opens the menu; each choice is one opening.
  auto choose = [&](const char* name, bool enabled) {
    const QPoint pos(20, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                            Viewport()->mapToGlobal(pos));
    QApplication::sendEvent(Viewport(), &event);
    // The menu is a child of the view and is found as such, so it must be deleted before the next
    // opening, or the search could return the old one.
    QMenu* menu = view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isEnabled(), enabled) << name;
    action->trigger();
    delete menu;
  };
  choose("copy", false);  // nothing selected yet
  choose("selectAll", true);
  choose("copy", true);
  EXPECT_EQ(Clipboard(), Joined(lines));
}

TEST_F(LogViewWidget, AMouseDragCopiesThePartOfTwoLinesItCovers) {
  Append({"first line text", "second line text", "third"});
  Drag({0, 6}, {1, 6});
  // Column 6 is the "l" of "line" in the first text and the blank after "second" in the other.
  EXPECT_EQ(view.SelectedText(), QStringLiteral("line text\nsecond"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QStringLiteral("line text\nsecond"));

  // Shift+click moves the selection's end and keeps its start.
  SendMouse(Viewport(), QEvent::MouseButtonPress,
            view.CursorRect({2, 3}).center(), Qt::LeftButton,
            Qt::ShiftModifier);
  SendMouse(Viewport(), QEvent::MouseButtonRelease,
            view.CursorRect({2, 3}).center(), Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(),
            QStringLiteral("line text\nsecond line text\nthi"));

  // Dragging upwards selects the same way.
  Drag({1, 6}, {0, 6});
  EXPECT_EQ(view.SelectedText(), QStringLiteral("line text\nsecond"));
}

TEST_F(LogViewWidget, ADoubleClickSelectsAWord) {
  Append({"NKPM  atslēgts  21.01.2010"});
  // The word covers columns 6 to 13, so column 8 is well inside it.
  const QPoint at = view.CursorRect({0, 8}).center();
  SendMouse(Viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(Viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
  // Qt sends the double click in place of the second press, so the sequence is press, release,
  // double click, release.
  SendMouse(Viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(Viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_EQ(view.SelectedText(), QStringLiteral("atslēgts"));
}

TEST_F(LogViewWidget, TheKeysMoveAndExtendTheSelection) {
  // Down keeps the cursor's x: both lines start with the same word.
  Append({"alpha beta", "alpha delta", "epsilon"});
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), QStringLiteral("alpha"));
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), QStringLiteral("alpha beta\nalpha"));
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), QStringLiteral("alpha beta\nalpha delta"));
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(),
            QStringLiteral("alpha beta\nalpha delta\nepsilon"));
  // The cursor was at column 7, the end of "epsilon". Left moves it from there to 6 and not to the
  // start of the old selection, which is why Shift+Home then selects "epsilo".
  QTest::keyClick(&view, Qt::Key_Left);  // a move without Shift drops it
  EXPECT_TRUE(view.Selection().IsEmpty());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), QStringLiteral("epsilo"));
}

TEST_F(LogViewWidget, PageKeysSelectWholePagesAndKeepTheCursorInSight) {
  const std::vector<std::string> lines = NumberedLines(200);
  Append(lines);
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.Scroller().Top(), (RowPos{0, 0}));
  EXPECT_FALSE(view.Scroller().Following());
  QTest::keyClick(&view, Qt::Key_PageDown, Qt::ShiftModifier);
  const int rows = view.Scroller().ViewRows();
  EXPECT_EQ(view.Selection().Cursor().line, rows);
  EXPECT_TRUE(
      Viewport()->rect().contains(view.CursorRect(view.Selection().Cursor())));
  QTest::keyClick(&view, Qt::Key_PageUp, Qt::ShiftModifier);
  // One page up brings the cursor back to where the selection began, and with both ends in one
  // place nothing is selected.
  EXPECT_TRUE(view.Selection().IsEmpty());
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(view.Scroller().Following());
}

TEST_F(LogViewWidget, IsReadOnly) {
  const std::vector<std::string> lines = {"NDP2  ieslēgts", "5SP  atslēgts"};
  Append(lines);
  // With text on the clipboard, a paste would have something to insert.
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  view.setFocus();
  QTest::keyClicks(&view, QStringLiteral("typed"));
  for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return,
                      Qt::Key_Enter, Qt::Key_Space}) {
    QTest::keyClick(&view, key);
  }
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Delete);
  ASSERT_EQ(view.LineCount(), 2);
  EXPECT_EQ(view.Lines().Line(0), lines[0]);
  EXPECT_EQ(view.Lines().Line(1), lines[1]);
  // Everything is still selected after paste, cut and delete, so these keys left the selection
  // alone as well as the lines.
  EXPECT_EQ(view.SelectedText(), Joined(lines));  // Ctrl+X cut nothing
}

TEST_F(LogViewWidget, ShowsTheVerticalScrollBarAlways) {
  EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(Bar()->isVisible());  // empty
  Append({"one line"});
  EXPECT_TRUE(Bar()->isVisible());
  Append(NumberedLines(2000));
  EXPECT_TRUE(Bar()->isVisible());
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

// Counts the paints of one widget.
struct PaintCount : QObject {
  int paints = 0;
  // Returning false lets the event go on to the watched widget; returning true would stop it from
  // painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(LogViewWidget, TheScrollBarRepaintsWhenItsHandleMoves) {
  PaintCount count;
  Bar()->installEventFilter(&count);
  Append(NumberedLines(60));
  ASSERT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }));
  // More lines make the handle shorter; scrolling to the top moves it.
  int before = count.paints;
  // The count is taken before the change, so paints from the first filling cannot satisfy the
  // wait.
  Append(NumberedLines(60));
  EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > before; }));
  before = count.paints;
  Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > before; }));
  // The counter is a local and is destroyed before the fixture's view, so it is taken off the bar
  // while both exist.
  Bar()->removeEventFilter(&count);
}

// --- In the window
// ----------------------------------------------------------------

TEST(WindowLogView, TakesTheFocusByTabAndByClick) {
  TForm1 form;
  form.show();
  form.activateWindow();
  // A widget gets the keyboard focus only in an active window, so the focus checks need this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(form.Memo1->objectName(), QStringLiteral("Memo1"));
  // Stop COM is hidden, so Tab goes from Start COM to the log view.
  form.Button1->setFocus();
  QTest::keyClick(form.Button1, Qt::Key_Tab);
  EXPECT_TRUE(form.Memo1->hasFocus());

  // Takes the focus away from the log view again, so that the click has something to prove.
  form.Button3->setFocus();
  ASSERT_FALSE(form.Memo1->hasFocus());
  const QPoint at(20, 5);
  SendMouse(form.Memo1->viewport(), QEvent::MouseButtonPress, at,
            Qt::LeftButton);
  SendMouse(form.Memo1->viewport(), QEvent::MouseButtonRelease, at,
            Qt::NoButton);
  EXPECT_TRUE(form.Memo1->hasFocus());
}

TEST(WindowLogView, AChunksLinesLandInTheLogViewInOrder) {
  TForm1 form(FixedClockWindow());
  FakeHost host;
  // Date and time can end up in the lines, so they must be what the window's fixed clock gives, or
  // the comparison would fail on the time alone.
  host.date = "21.01.2010";
  host.time = "14:05:09";
  decoder::ReportDecoder expected(host);

  const std::uint8_t start[] = {'0', 0xF0, 0x0F};
  const Bytes dump = DumpFilling(1 + 20 * wire::kDumpGroupBytes, [](int) {
    return Bytes{10, 1, 21, 14, 5, 9, 0xAA, 0x55};
  });
  for (const auto& chunk :
       {std::vector<std::uint8_t>(std::begin(start), std::end(start)), dump}) {
    // Window and reference decoder get the same chunks, cut at the same places and in the same
    // order, so a difference in the lines comes from how the window passes them on.
    form.Comm321ReceiveData(chunk.data(), chunk.size());
    expected.ReceiveData(chunk.data(), chunk.size());
  }
  // A fatal check, since the loop below reads the view by the indexes of the expected lines.
  ASSERT_EQ(form.Memo1->LineCount(), static_cast<int>(host.lines.size()));
  for (std::size_t i = 0; i < host.lines.size(); ++i) {
    EXPECT_EQ(form.Memo1->Lines().Line(i), host.lines[i]) << i;
  }
  EXPECT_TRUE(form.HasUnsavedLines());
}

}  // namespace
