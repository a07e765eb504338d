// Where the log view stands over its lines: the display row at its top,
// counted as a log line and a row of that line's wrapped text, and whether it
// follows the end as lines arrive. The rows of a line come from a callback,
// so this is plain logic, tested without laying out any text.
#pragma once

#include <compare>
#include <functional>

// One display row: log line `line`, wrapped row `row` of it (0 = first).
struct RowPos {
  int line = 0;
  int row = 0;
  friend auto operator<=>(const RowPos&, const RowPos&) = default;
};

class LogScroller {
 public:
  // The number of display rows (at least 1) of log line `line` at the view's
  // current width. Called only for the lines near the top and the end.
  using RowCounter = std::function<int(int line)>;

  explicit LogScroller(RowCounter rowsOf);

  // Rows that fit the view (at least 1).
  void SetViewRows(int rows);
  // The view now shows `count` lines. Fewer than before means the store was
  // emptied: back to the top, following the end again.
  void SetLineCount(int count);
  // The rows of the lines changed (width, font): keeps the top line.
  void Relayout();

  // The operator's scrolling. Each one decides whether the view goes on
  // following the end: it does exactly when the end is in view afterwards.
  void ScrollRows(int delta);
  void ScrollToLine(int line);  // the scroll bar's value
  // Scrolls as little as needed to bring `pos` into view.
  void ShowRow(RowPos pos);
  // While held (the operator drags a selection) arriving lines do not move
  // the view; on release it follows the end again if it did before.
  void Hold(bool held);

  int LineCount() const { return line_count_; }
  int ViewRows() const { return view_rows_; }
  RowPos Top() const { return top_; }
  // The top at which the last row of the last line is at the bottom.
  RowPos EndTop() const { return end_top_; }
  bool Following() const { return following_; }
  bool ShowsEnd() const { return top_ == end_top_; }

  // The scroll bar counts log lines: its value is the top line, and its
  // maximum is the position that shows the end.
  int BarMaximum() const;
  int BarValue() const;

  // Moves `pos` by `delta` display rows (up when negative), stopping at the
  // first and the last row. Returns the rows moved, signed like `delta`.
  int Advance(RowPos& pos, int delta) const;

 private:
  void Recompute();
  RowPos TopForBottom(RowPos bottom) const;
  RowPos Clamped(RowPos pos) const;

  RowCounter rows_of_;
  int line_count_ = 0;
  int view_rows_ = 1;
  RowPos top_;
  RowPos end_top_;
  bool following_ = true;
  bool held_ = false;
};
