/*
 * Shows stored log lines in a read-only scrolling widget, laying out just the lines it needs. New
 * lines lead to Refresh, at most about once per frame, which hands the line count to scroller_;
 * painting then starts at the scroller's top row and takes selection and caret from caret_. The
 * scroller asks for row counts through DisplayRowCount, which reads the cached layouts, so after a
 * change of width, font or wrapping the layouts must be dropped before the scroller recomputes.
 * The scroll bars are set from that state last, and syncing_bar_ keeps this from coming back as
 * the operator's scrolling.
 */
#include "logview/log_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "logview/log_view_accessible.h"

namespace {

constexpr int kMargin = 2;    // pixels between the frame and the text
constexpr int kFrameMs = 16;  // at most one screen refresh per frame
// Layouts kept for the lines lately in sight; beyond this all are dropped
// and the few in sight laid out again.
constexpr std::size_t kLayoutLimit = 1024;

// The keys of the caret's moves; with "Select", the move extends the
// selection.
struct KeyMove {
  QKeySequence::StandardKey key;
  CaretMove move;
  bool extend;
};

constexpr std::array<KeyMove, 24> kKeyMoves = {{
    {QKeySequence::MoveToNextChar, CaretMove::kNextChar, false},
    {QKeySequence::SelectNextChar, CaretMove::kNextChar, true},
    {QKeySequence::MoveToPreviousChar, CaretMove::kPreviousChar, false},
    {QKeySequence::SelectPreviousChar, CaretMove::kPreviousChar, true},
    {QKeySequence::MoveToNextWord, CaretMove::kNextWord, false},
    {QKeySequence::SelectNextWord, CaretMove::kNextWord, true},
    {QKeySequence::MoveToPreviousWord, CaretMove::kPreviousWord, false},
    {QKeySequence::SelectPreviousWord, CaretMove::kPreviousWord, true},
    {QKeySequence::MoveToNextLine, CaretMove::kNextRow, false},
    {QKeySequence::SelectNextLine, CaretMove::kNextRow, true},
    {QKeySequence::MoveToPreviousLine, CaretMove::kPreviousRow, false},
    {QKeySequence::SelectPreviousLine, CaretMove::kPreviousRow, true},
    {QKeySequence::MoveToNextPage, CaretMove::kNextPage, false},
    {QKeySequence::SelectNextPage, CaretMove::kNextPage, true},
    {QKeySequence::MoveToPreviousPage, CaretMove::kPreviousPage, false},
    {QKeySequence::SelectPreviousPage, CaretMove::kPreviousPage, true},
    {QKeySequence::MoveToStartOfLine, CaretMove::kRowStart, false},
    {QKeySequence::SelectStartOfLine, CaretMove::kRowStart, true},
    {QKeySequence::MoveToEndOfLine, CaretMove::kRowEnd, false},
    {QKeySequence::SelectEndOfLine, CaretMove::kRowEnd, true},
    {QKeySequence::MoveToStartOfDocument, CaretMove::kTextStart, false},
    {QKeySequence::SelectStartOfDocument, CaretMove::kTextStart, true},
    {QKeySequence::MoveToEndOfDocument, CaretMove::kTextEnd, false},
    {QKeySequence::SelectEndOfDocument, CaretMove::kTextEnd, true},
}};

// A scroll bar that repaints only when what it shows changes. Over a
// million lines a chunk moves the handle by less than a pixel, and painting
// the bar costs as much as painting the lines.
class LogScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  // Range, page and value at once, with at most one repaint.
  void Set(int maximum, int pageStep, int value) {
    // The setters each call sliderChange. It is muted until all values are in, then the final look
    // is compared once with the painted one.
    batching_ = true;
    setRange(0, maximum);
    setPageStep(pageStep);
    setSingleStep(1);
    setValue(value);
    batching_ = false;
    if (CurrentLook() != shown_) update();
  }

 protected:
  // Leaving out the base call leaves out its repaint. The value itself has changed by then and its
  // signal is still sent, so the view scrolls all the same.
  void sliderChange(SliderChange change) override {
    if (batching_ || CurrentLook() == shown_) return;
    QScrollBar::sliderChange(change);
  }

  void paintEvent(QPaintEvent* event) override {
    shown_ = CurrentLook();
    QScrollBar::paintEvent(event);
  }

 private:
  // The handle can stay on the same pixels while the value reaches or leaves an end, so both ends
  // are part of the look.
  struct Look {
    QRect handle;
    bool atMinimum = false;
    bool atMaximum = false;
    friend bool operator==(const Look&, const Look&) = default;
  };

  Look CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                    QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
  }

  bool batching_ = false;
  // Empty until the first paint, so it differs from every look and the first change asks for a
  // repaint.
  std::optional<Look> shown_;
};

// The platform's own texts of a text view's menu, as Qt translates them.
QString MenuText(const char* text, QKeySequence::StandardKey key) {
  // A menu shows what follows the tab as the shortcut. This is display text and binds no key;
  // keyPressEvent handles the keys.
  return QCoreApplication::translate("QWidgetTextControl", text) +
         QLatin1Char('\t') +
         QKeySequence(key).toString(QKeySequence::NativeText);
}

}  // namespace

LogView::LogView(QWidget* parent)
    : QAbstractScrollArea(parent),
      scroller_([this](int line) { return DisplayRowCount(line); }) {
  // SyncScrollBar casts the vertical bar to LogScrollBar, so no other kind of bar may be put in
  // its place.
  setVerticalScrollBar(new LogScrollBar(Qt::Vertical, this));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setLayoutDirection(Qt::LeftToRight);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::IBeamCursor);
  UpdateLayoutFont();
  // Screen readers reach every log view through one factory.
  static const bool accessible = [] {
    QAccessible::installFactory(&LogViewAccessible::Create);
    return true;
  }();
  (void)accessible;

  // Single shot: each start stands for one pending Refresh, and an active timer tells
  // LinesAppended that one is due.
  refresh_timer_.setSingleShot(true);
  connect(&refresh_timer_, &QTimer::timeout, this, &LogView::Refresh);
  auto_scroll_.setInterval(50);
  connect(&auto_scroll_, &QTimer::timeout, this, &LogView::AutoScroll);
  UpdateViewRows();
  SyncScrollBar();
}

LogView::~LogView() = default;

// --- Lines ------------------------------------------------------------------

void LogView::LinesAppended() {
  if (refresh_timer_.isActive()) return;  // already due within this frame
  const qint64 since =
      since_refresh_.isValid() ? since_refresh_.elapsed() : kFrameMs;
  // The first call refreshes at once. With the last refresh 6 ms ago the timer gets the remaining
  // 10 ms, and lines arriving meanwhile are shown by that same refresh.
  if (since >= kFrameMs) {
    Refresh();
  } else {
    refresh_timer_.start(static_cast<int>(kFrameMs - since));
  }
}

// Empties the store if it is the view's own. Lines given to ShowLines belong to the caller and are
// left as they are.
void LogView::Clear() { StartOver(lines_ == &own_ ? &own_ : nullptr); }

// Keeps the pointer and copies no lines, so `lines` must live as long as it is shown. Null goes
// back to the view's own store.
void LogView::ShowLines(const logstore::LogLines* lines) {
  StartOver(nullptr);
  lines_ = lines ? lines : &own_;
  LinesAppended();
}

void LogView::StartOver(logstore::LogLines* clear) {
  refresh_timer_.stop();
  auto_scroll_.stop();
  dragging_ = false;
  // Releasing the hold recomputes the scroller, which may lay out lines. It therefore comes before
  // the store is emptied, while the line numbers it knows still exist, and before the layouts are
  // dropped.
  scroller_.Hold(false);
  if (clear) clear->Clear();
  DropLayouts();
  widest_ = 0;
  caret_.Reset();
  // Zero lines puts the scroller back at the top and makes it follow the end again.
  scroller_.SetLineCount(0);
  SyncScrollBar();
  SyncHorizontalBar();
  viewport()->update();
}

QString LogView::PlainText() const {
  QString text;
  bool first = true;
  lines_->ForEachLine([&](std::string_view line) {
    // The break goes before each line but the first, so the text does not end in one.
    if (!first) text += QLatin1Char('\n');
    first = false;
    text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  });
  return text;
}

void LogView::SetWrapping(bool wrap) {
  if (wrap == wrap_) return;
  wrap_ = wrap;
  // The widest line is measured in unwrapped layouts alone, so the measure starts again with the
  // new mode.
  widest_ = 0;
  DropLayouts();
  scroller_.Relayout();
  SyncScrollBar();
  SyncHorizontalBar();
  viewport()->update();
}

QString LogView::LineText(int index) const {
  const std::string_view line = lines_->Line(static_cast<std::size_t>(index));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void LogView::Refresh() {
  refresh_timer_.stop();
  since_refresh_.start();
  // Stale layouts go first: SetLineCount counts rows from the end, and those counts must fit the
  // present width.
  TrimLayouts();
  scroller_.SetLineCount(LineCount());
  SyncScrollBar();
  SyncHorizontalBar();
  viewport()->update();
  NotifyLinesInSight();
}

// --- Layout -----------------------------------------------------------------

int LogView::RowHeight() const {
  return std::max(1, fontMetrics().lineSpacing());
}

int LogView::TextWidth() const {
  return std::max(1, viewport()->width() - 2 * kMargin);
}

// Returns the line's layout, made on first use with the current width, font and wrapping. The
// reference stays good while other lines are laid out, since the cache holds pointers, but not
// beyond DropLayouts or TrimLayouts. `line` must exist in the store.
QTextLayout& LogView::Layout(int line) {
  std::unique_ptr<QTextLayout>& slot = layouts_[line];
  if (!slot) {
    slot =
        std::make_unique<QTextLayout>(LineText(line), layout_font_, viewport());
    QTextOption option;
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere
                             : QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    slot->setTextOption(option);
    slot->setCacheEnabled(true);
    // Rows stand at a fixed pitch, so a row's place is its number alone.
    const int width = TextWidth();
    const int height = RowHeight();
    slot->beginLayout();
    for (int row = 0;; ++row) {
      // With wrapping off this yields one row for the whole line; the loop ends when no text is
      // left.
      QTextLine textLine = slot->createLine();
      if (!textLine.isValid()) break;
      textLine.setLineWidth(width);
      textLine.setPosition(QPointF(0, row * height));
    }
    slot->endLayout();
    if (!wrap_) {
      const int natural =
          static_cast<int>(std::ceil(slot->lineAt(0).naturalTextWidth()));
      // The caret after the last character stays in reach.
      widest_ = std::max(widest_, natural + 2);
    }
  }
  return *slot;
}

// The scroller's source of row counts. With wrapping on, a count costs a layout unless the line is
// cached, so callers keep to lines near the view.
int LogView::DisplayRowCount(int index) {
  if (!wrap_) return 1;  // one row a line: nothing to lay out
  return std::max(1, Layout(index).lineCount());
}

void LogView::UpdateLayoutFont() {
  // Latin and Cyrillic log lines need no shaping (kerning, ligatures); laying
  // them out without it takes half the time. Scripts that need it keep it.
  layout_font_ = font();
  layout_font_.setStyleStrategy(QFont::StyleStrategy(
      layout_font_.styleStrategy() | QFont::PreferNoShaping));
}

void LogView::SyncHorizontalBar() {
  QScrollBar* bar = horizontalScrollBar();
  const int page = TextWidth();
  // The widest line minus the visible width: 620 pixels in a view of 500 can move by 120. Wrapped
  // text has no sideways range.
  const int maximum = wrap_ ? 0 : std::max(0, widest_ - page);
  if (bar->maximum() != maximum || bar->pageStep() != page) {
    bar->setRange(0, maximum);
    bar->setPageStep(page);
    bar->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
  }
}

int LogView::ScrollX() const {
  return wrap_ ? 0 : horizontalScrollBar()->value();
}

void LogView::ShowColumn(TextPos pos) {
  if (wrap_ || scroller_.LineCount() == 0) return;
  // Laying out the line may raise widest_, so the bar's range is brought up to date before its
  // value is set; otherwise the value would be cut off at the old maximum.
  const int x =
      static_cast<int>(Layout(pos.line).lineAt(0).cursorToX(pos.column));
  SyncHorizontalBar();
  QScrollBar* bar = horizontalScrollBar();
  const int width = TextWidth();
  if (x < bar->value()) {
    // Left of the view, the caret becomes the leftmost pixel; right of it, the rightmost. The
    // extra 1 is the caret's own width: x 600 in a width of 500 scrolls to 101.
    bar->setValue(x);
  } else if (x + 1 > bar->value() + width) {
    bar->setValue(x + 1 - width);
  }
}

void LogView::DropLayouts() {
  layouts_.clear();
  // Remembers the width that the coming layouts are made for, which TrimLayouts compares with the
  // current one.
  layout_width_ = TextWidth();
}

// Called at the start of a refresh, paint or resize, before a layout reference is taken, because
// it may destroy them all.
void LogView::TrimLayouts() {
  if (TextWidth() != layout_width_) {
    DropLayouts();
    scroller_.Relayout();
  } else if (layouts_.size() > kLayoutLimit) {
    layouts_.clear();
  }
}

void LogView::UpdateViewRows() {
  // Counts whole rows: 405 pixels with rows of 20 give 20. A row cut off at the bottom does not
  // count as in view.
  const int rows = std::max(1, (viewport()->height() - kMargin) / RowHeight());
  if (rows != scroller_.ViewRows()) scroller_.SetViewRows(rows);
}

void LogView::SyncScrollBar() {
  // Setting the bar calls scrollContentsBy. Without this flag the value would go back through
  // ScrollToLine, which knows lines but not rows, and a top in the middle of a wrapped line would
  // jump to that line's first row.
  syncing_bar_ = true;
  static_cast<LogScrollBar*>(verticalScrollBar())
      ->Set(scroller_.BarMaximum(), scroller_.ViewRows(), scroller_.BarValue());
  syncing_bar_ = false;
}

RowPos LogView::RowOf(TextPos pos) {
  const QTextLayout& layout = Layout(pos.line);
  const QTextLine textLine = layout.lineForTextPosition(pos.column);
  // A column that falls in no row is placed on the line's last row.
  return {pos.line,
          textLine.isValid() ? textLine.lineNumber() : layout.lineCount() - 1};
}

TextPos LogView::EndOfText() {
  const int last = scroller_.LineCount() - 1;
  if (last < 0) return {};
  return {last, static_cast<int>(Layout(last).text().size())};
}

TextPos LogView::HitTest(QPoint point) {
  if (scroller_.LineCount() == 0) return {};
  const int height = RowHeight();
  const int y = point.y() - kMargin;
  // Rounds away from zero above the text, as plain division would give row 0 there: with rows of
  // 20, y -1 is row -1 and y -21 is row -2.
  const int viewRow = y >= 0 ? y / height : -((-y + height - 1) / height);
  RowPos row = scroller_.Top();
  const int moved = scroller_.Advance(row, viewRow);
  // Advance stops at the first and last row, so a difference between the rows asked for and the
  // rows moved means that the point lies outside the text.
  if (viewRow > moved) return EndOfText();  // below the last row
  if (viewRow < moved) return {};           // above the first
  const QTextLine textLine = Layout(row.line).lineAt(row.row);
  return {row.line, textLine.xToCursor(point.x() - kMargin + ScrollX())};
}

QRect LogView::CursorRect(TextPos pos) {
  const int height = RowHeight();
  if (scroller_.LineCount() == 0) return {kMargin, kMargin, 1, height};
  pos.line = std::clamp(pos.line, 0, scroller_.LineCount() - 1);
  const RowPos target = RowOf(pos);
  const RowPos top = scroller_.Top();
  // Rows between the top and the target, counted only as far as matters.
  const int limit = 4 * scroller_.ViewRows();
  int rows = 0;
  if (target >= top) {
    for (int line = top.line; line < target.line && rows <= limit; ++line) {
      rows += DisplayRowCount(line);
    }
    rows += target.row - top.row;
  } else {
    for (int line = target.line; line < top.line && rows <= limit; ++line) {
      rows += DisplayRowCount(line);
    }
    rows = -(rows + top.row - target.row);
  }
  const QTextLine textLine = Layout(pos.line).lineAt(target.row);
  const int x = static_cast<int>(textLine.cursorToX(pos.column));
  return {kMargin + x - ScrollX(), kMargin + rows * height, 1, height};
}

// --- Painting ---------------------------------------------------------------

void LogView::paintEvent(QPaintEvent* event) {
  TrimLayouts();
  QPainter painter(viewport());
  const QRect clip = event->rect();
  const int height = RowHeight();
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Text));
  QTextCharFormat selected;
  selected.setBackground(pal.brush(QPalette::Highlight));
  selected.setForeground(pal.brush(QPalette::HighlightedText));
  const int blank = fontMetrics().horizontalAdvance(QLatin1Char(' '));
  const int left = kMargin - ScrollX();
  const int widest = widest_;

  const RowPos top = scroller_.Top();
  // Starts at the top line's first row, which may lie above the view, since a layout is drawn
  // whole: with top row 3 and rows of 20, y is 2 - 60 = -58.
  int y = kMargin - top.row * height;
  for (int line = top.line;
       line < scroller_.LineCount() && y < viewport()->height(); ++line) {
    QTextLayout& layout = Layout(line);
    const int rows = std::max(1, layout.lineCount());
    // Lines wholly above the area to repaint are laid out for their height but not drawn.
    if (y + rows * height > clip.top()) {
      const auto span = caret_.Selection().SpanOf(
          line, static_cast<int>(layout.text().size()));
      QList<QTextLayout::FormatRange> ranges;
      // On an empty line inside the selection the span has no columns; its break is still marked
      // below.
      if (span && span->to > span->from) {
        ranges.push_back({span->from, span->to - span->from, selected});
      }
      layout.draw(&painter, QPointF(left, y), ranges, clip);
      if (span && span->lineBreak) {
        // A selected line break shows as a selected blank at the line's end.
        const QTextLine last = layout.lineAt(rows - 1);
        const int x = static_cast<int>(last.cursorToX(layout.text().size()));
        painter.fillRect(left + x, y + (rows - 1) * height, blank, height,
                         pal.brush(QPalette::Highlight));
      }
      // The caret is drawn only with focus, which is why both focus events repaint.
      if (hasFocus() && caret_.Selection().Cursor().line == line) {
        layout.drawCursor(&painter, QPointF(left, y),
                          caret_.Selection().Cursor().column);
      }
    }
    y += rows * height;
  }
  // Unwrapped, the lines just laid out may be wider than any before.
  if (widest_ != widest) SyncHorizontalBar();
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width changes the row counts and a new height the rows in view; both must reach the
  // scroller before the bars are set from it.
  TrimLayouts();
  UpdateViewRows();
  SyncScrollBar();
  SyncHorizontalBar();
}

void LogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Layouts copy the font when they are made, so the new one is set before the old layouts are
    // dropped and the rows counted again.
    UpdateLayoutFont();
    DropLayouts();
    widest_ = 0;
    UpdateViewRows();
    scroller_.Relayout();
    SyncScrollBar();
    viewport()->update();
  }
}

// --- Scrolling --------------------------------------------------------------

void LogView::scrollContentsBy(int, int dy) {
  // The vertical scroll bar moved: by the operator, unless we are setting
  // it. The horizontal one only moves the text sideways.
  if (dy != 0 && !syncing_bar_) {
    scroller_.ScrollToLine(verticalScrollBar()->value());
  }
  // Reached for the operator's scrolling and the view's own alike, so a screen reader hears of
  // both.
  NotifyLinesInSight();
  viewport()->update();
}

void LogView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    event->ignore();
    return;
  }
  // Unwrapped, a sideways wheel (or Shift with the wheel) moves the text
  // sideways; the horizontal scroll bar takes it as its own wheel.
  const QPoint delta = event->angleDelta();
  if (!wrap_ && (delta.x() != 0 || event->modifiers() & Qt::ShiftModifier)) {
    QScrollBar* bar = horizontalScrollBar();
    // A notch of 120 gives 3 single steps. A positive delta lowers the value and so shows text
    // further left.
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 40;
    bar->setValue(bar->value() - steps * bar->singleStep());
    event->accept();
    return;
  }
  const int perNotch = std::max(1, QApplication::wheelScrollLines());
  // Fine wheels send less than a notch at a time, so the rest is carried over. At 3 rows a notch,
  // a delta of 50 gives 150 / 120 = 1 row, which uses up 40 and leaves 10 for the next event.
  wheel_remainder_ += event->angleDelta().y();
  const int rows = wheel_remainder_ * perNotch / 120;
  if (rows != 0) {
    wheel_remainder_ -= rows * 120 / perNotch;
    scroller_.ScrollRows(-rows);
    SyncScrollBar();
    viewport()->update();
  }
  event->accept();
}

// --- Keys -------------------------------------------------------------------

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (!MoveByKey(event)) {
    // Typing, deleting and pasting do nothing: the view is read-only.
    event->ignore();
    return;
  }
  event->accept();
}

// The lines in sight and near it, as laid out, for the caret's moves.
class LogView::CaretLayout : public CaretText {
 public:
  explicit CaretLayout(LogView& view) : view_(&view) {}
  // The scroller's count, not the store's: lines that arrived since the last Refresh are not yet
  // within the caret's reach.
  int LineCount() const override { return view_->scroller_.LineCount(); }
  QString LineText(int line) const override {
    return view_->Layout(line).text();
  }
  std::vector<int> RowStarts(int line) const override {
    const QTextLayout& layout = view_->Layout(line);
    std::vector<int> starts;
    for (int row = 0; row < layout.lineCount(); ++row) {
      starts.push_back(layout.lineAt(row).textStart());
    }
    // RowOfColumn needs at least one row start.
    if (starts.empty()) starts.push_back(0);
    return starts;
  }
  double XOf(TextPos pos, int row) const override {
    return view_->Layout(pos.line).lineAt(row).cursorToX(pos.column);
  }
  int ColumnAt(int line, int row, double x) const override {
    return view_->Layout(line).lineAt(row).xToCursor(x);
  }

 private:
  LogView* view_;
};

bool LogView::MoveByKey(QKeyEvent* event) {
  const auto found =
      std::find_if(kKeyMoves.begin(), kKeyMoves.end(),
                   [&](const KeyMove& m) { return event->matches(m.key); });
  if (found == kKeyMoves.end()) return false;
  // The key counts as handled in an empty log too, so it does not go on to the parent.
  if (scroller_.LineCount() == 0) return true;
  const int rows = caret_.Move(CaretLayout(*this), found->move, found->extend,
                               scroller_.ViewRows());
  // A page key scrolls the view by the rows the caret went.
  if (found->move == CaretMove::kNextPage ||
      found->move == CaretMove::kPreviousPage) {
    // Caret and view move by the same number of rows, which keeps the caret at its height in the
    // view until an end is reached.
    scroller_.ScrollRows(rows);
  }
  ShowCursor();
  return true;
}

void LogView::ShowCursor() {
  const TextPos pos = caret_.Cursor();
  // Bringing the caret into view also decides whether the view follows the end: moving up out of
  // the last page stops it, moving back to the end resumes it.
  scroller_.ShowRow(RowOf(pos));
  SyncScrollBar();
  ShowColumn(pos);
  viewport()->update();
  NotifyCaret();
}

// `cursor` must be on a line already shown, because ShowCursor lays that line out. An empty view
// ignores the call.
void LogView::Select(TextPos anchor, TextPos cursor) {
  if (scroller_.LineCount() == 0) return;
  caret_.Select(anchor, cursor);
  ShowCursor();
}

std::pair<int, int> LogView::LinesInSight() {
  const int height = RowHeight();
  const RowPos top = scroller_.Top();
  int y = kMargin - top.row * height;
  int line = std::min(top.line, scroller_.LineCount());
  const int first = line;
  for (; line < scroller_.LineCount() && y < viewport()->height(); ++line) {
    y += DisplayRowCount(line) * height;
  }
  // A half-open range: the second number is the line after the last one in sight, and an empty log
  // gives 0 and 0.
  return {first, line};
}

void LogView::NotifyCaret() {
  // Skips the work of turning places into text offsets while no assistive program is listening.
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
  QAccessibleTextInterface* text = self ? self->textInterface() : nullptr;
  if (!text) return;
  int start = 0, end = 0;
  text->selection(0, &start, &end);
  QAccessibleTextSelectionEvent event(this, start, end);
  event.setCursorPosition(text->cursorPosition());
  QAccessible::updateAccessibility(&event);
}

void LogView::NotifyLinesInSight() {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
  QAccessible::updateAccessibility(&event);
}

// --- Selection and copy -----------------------------------------------------

void LogView::SelectAll() {
  const int count = LineCount();
  if (count == 0) return;
  // The cursor lands at the end of the text, but the view stays where it is: ShowCursor is not
  // called.
  caret_.SelectAll({count - 1, static_cast<int>(LineText(count - 1).size())});
  viewport()->update();
  NotifyCaret();
}

QString LogView::SelectedText() const {
  return ::SelectedText(*lines_, caret_.Selection().Start(),
                        caret_.Selection().End());
}

void LogView::Copy() const {
  const QString text = SelectedText();
  // Without a selection, the clipboard keeps what it had.
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

QMenu* LogView::CreateContextMenu() {
  auto* menu = new QMenu(this);
  QAction* copy = menu->addAction(MenuText("&Copy", QKeySequence::Copy), this,
                                  &LogView::Copy);
  copy->setObjectName(QStringLiteral("copy"));
  // Decided once, when the menu is built; a menu left open does not follow later changes.
  copy->setEnabled(!caret_.Selection().IsEmpty());
  menu->addSeparator();
  QAction* all =
      menu->addAction(MenuText("Select All", QKeySequence::SelectAll), this,
                      &LogView::SelectAll);
  all->setObjectName(QStringLiteral("selectAll"));
  all->setEnabled(LineCount() > 0);
  return menu;
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  // popup returns at once, so the menu cannot be deleted here and deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// --- Mouse ------------------------------------------------------------------

void LogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  caret_.Click(HitTest(event->position().toPoint()),
               event->modifiers() & Qt::ShiftModifier);
  dragging_ = true;
  // Until the button is released, arriving lines must not shift the text under the mouse, or the
  // drag would select other lines than those pointed at.
  scroller_.Hold(true);
  // Kept because AutoScroll needs the mouse's place between move events.
  drag_point_ = event->position().toPoint();
  viewport()->update();
  NotifyCaret();
  event->accept();
}

void LogView::EndDrag() {
  dragging_ = false;
  auto_scroll_.stop();
  // If the view was following the end, this moves it there at once, so the bar and the text are
  // renewed afterwards.
  scroller_.Hold(false);
  SyncScrollBar();
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  drag_point_ = event->position().toPoint();
  caret_.DragTo(HitTest(drag_point_));
  // Dragging past the top or the bottom scrolls on while the mouse stays out.
  const bool outside =
      drag_point_.y() < 0 || drag_point_.y() >= viewport()->height();
  // An active timer is left alone: starting it again at each move would keep pushing its next tick
  // back.
  if (outside && !auto_scroll_.isActive()) auto_scroll_.start();
  if (!outside) auto_scroll_.stop();
  viewport()->update();
  event->accept();
}

void LogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndDrag();
  NotifyCaret();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // On platforms with a separate selection clipboard, releasing the mouse fills it; the ordinary
  // clipboard is left to Copy.
  if (clipboard->supportsSelection() && !caret_.Selection().IsEmpty()) {
    clipboard->setText(SelectedText(), QClipboard::Selection);
  }
  event->accept();
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || scroller_.LineCount() == 0) return;
  const TextPos pos = HitTest(event->position().toPoint());
  // Qt sends this after a first press and release, so no drag is under way and small movements
  // leave the word selected. The release that follows puts the word on the selection clipboard.
  caret_.SelectWord(Layout(pos.line).text(), pos);
  viewport()->update();
  NotifyCaret();
  event->accept();
}

void LogView::AutoScroll() {
  if (!dragging_) {
    auto_scroll_.stop();
    return;
  }
  const int height = RowHeight();
  int delta = 0;
  if (drag_point_.y() < 0) {
    // The further out the mouse, the faster the scrolling: with rows of 20, 25 pixels above the
    // view give 2 rows up a tick, and 45 below its bottom edge give 3 down.
    delta = -(1 + -drag_point_.y() / height);
  } else if (drag_point_.y() >= viewport()->height()) {
    delta = 1 + (drag_point_.y() - viewport()->height()) / height;
  }
  if (delta == 0) {
    auto_scroll_.stop();
    return;
  }
  scroller_.ScrollRows(delta);
  // The text has moved under a mouse that stands still, so the place it points at is worked out
  // again after the scroll.
  caret_.DragTo(HitTest(drag_point_));
  SyncScrollBar();
  viewport()->update();
}

void LogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // A modal box or another window took the mouse: the drag is over.
  if (dragging_) EndDrag();
  viewport()->update();
}
