/*
 * Keeps a scroll position over wrapped lines and the furthest position that still fills the view
 * up to the end. Changes of line count, view height or layout go through Recompute, which renews
 * end_top_ first and then places top_: at the end while following, otherwise where it stood. The
 * scrolling methods move top_, cap it at end_top_ and set following_ from the outcome. Advance
 * counts rows outward from a known place, so its cost grows with the lines crossed, not with the
 * length of the log.
 */
#include "logview/log_rows.h"

#include <algorithm>
#include <utility>

LogScroller::LogScroller(RowCounter rowsOf) : rows_of_(std::move(rowsOf)) {}

void LogScroller::SetViewRows(int rows) {
  view_rows_ = std::max(1, rows);
  Recompute();
}

void LogScroller::SetLineCount(int count) {
  if (count < line_count_) {
    top_ = {};
    following_ = true;
  }
  line_count_ = std::max(0, count);
  Recompute();
}

void LogScroller::Relayout() { Recompute(); }

void LogScroller::Hold(bool held) {
  held_ = held;
  Recompute();
}

void LogScroller::ScrollRows(int delta) {
  if (line_count_ == 0) return;
  Advance(top_, delta);
  top_ = std::min(top_, end_top_);
  following_ = ShowsEnd();
}

void LogScroller::ScrollToLine(int line) {
  if (line_count_ == 0) return;
  top_ = line >= BarMaximum()
             ? end_top_
             : std::min(RowPos{std::max(0, line), 0}, end_top_);
  following_ = ShowsEnd();
}

void LogScroller::ShowRow(RowPos pos) {
  if (line_count_ == 0) return;
  pos = Clamped(pos);
  if (pos < top_) {
    top_ = pos;
  } else {
    RowPos bottom = top_;
    Advance(bottom, view_rows_ - 1);
    if (pos > bottom) top_ = TopForBottom(pos);
  }
  top_ = std::min(top_, end_top_);
  following_ = ShowsEnd();
}

int LogScroller::BarMaximum() const {
  return end_top_.line + (end_top_.row > 0 ? 1 : 0);
}

int LogScroller::BarValue() const {
  return ShowsEnd() ? BarMaximum() : top_.line;
}

int LogScroller::Advance(RowPos& pos, int delta) const {
  if (line_count_ == 0) {
    pos = {};
    return 0;
  }
  int moved = 0;
  while (delta > 0) {
    const int below = rows_of_(pos.line) - 1 - pos.row;
    if (delta <= below) {
      pos.row += delta;
      moved += delta;
      break;
    }
    if (pos.line + 1 >= line_count_) {
      pos.row += below;
      moved += below;
      break;
    }
    moved += below + 1;
    delta -= below + 1;
    ++pos.line;
    pos.row = 0;
  }
  while (delta < 0) {
    if (-delta <= pos.row) {
      pos.row += delta;
      moved += delta;
      break;
    }
    if (pos.line == 0) {
      moved -= pos.row;
      pos.row = 0;
      break;
    }
    moved -= pos.row + 1;
    delta += pos.row + 1;
    --pos.line;
    pos.row = rows_of_(pos.line) - 1;
  }
  return moved;
}

void LogScroller::Recompute() {
  if (line_count_ == 0) {
    top_ = end_top_ = {};
    following_ = true;
    return;
  }
  const int last = line_count_ - 1;
  end_top_ = TopForBottom({last, rows_of_(last) - 1});
  if (following_ && !held_) {
    top_ = end_top_;
    return;
  }
  top_ = Clamped(top_);
  // following_ is left as it was, so the Recompute on release can go back to the end.
  if (held_) return;
  // A wider view can bring the end back into view: then it follows again.
  if (top_ >= end_top_) {
    top_ = end_top_;
    following_ = true;
  }
}

RowPos LogScroller::TopForBottom(RowPos bottom) const {
  Advance(bottom, -(view_rows_ - 1));
  return bottom;
}

RowPos LogScroller::Clamped(RowPos pos) const {
  if (line_count_ == 0) return {};
  pos.line = std::clamp(pos.line, 0, line_count_ - 1);
  pos.row = std::clamp(pos.row, 0, rows_of_(pos.line) - 1);
  return pos;
}
