// What the operator has selected in the log view, and the text a copy takes.
#pragma once

#include <QString>
#include <compare>
#include <optional>
#include <utility>

#include "logstore/log_lines.h"

// A place between characters: log line `line`, `column` UTF-16 units into
// the line's text.
struct TextPos {
  int line = 0;
  int column = 0;
  friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

// The selection runs from an anchor (where it began) to the cursor (where
// the mouse or the keys moved it); either may come first.
class LogSelection {
 public:
  // The selected part of one line: columns [from, to), and whether the line
  // break after it is selected too.
  struct Span {
    int from = 0;
    int to = 0;
    bool lineBreak = false;
    friend bool operator==(const Span&, const Span&) = default;
  };

  void MoveTo(TextPos pos) { anchor_ = cursor_ = pos; }
  void ExtendTo(TextPos pos) { cursor_ = pos; }
  void Select(TextPos anchor, TextPos cursor) {
    anchor_ = anchor;
    cursor_ = cursor;
  }
  void Reset() { MoveTo({}); }

  TextPos Anchor() const { return anchor_; }
  TextPos Cursor() const { return cursor_; }
  TextPos Start() const { return std::min(anchor_, cursor_); }
  TextPos End() const { return std::max(anchor_, cursor_); }
  bool IsEmpty() const { return anchor_ == cursor_; }

  // What is selected of line `line`, whose text is `length` columns long;
  // nothing when none of it is.
  std::optional<Span> SpanOf(int line, int length) const;

 private:
  TextPos anchor_;
  TextPos cursor_;
};

// The text from `start` to `end` of the stored lines, lines joined by "\n".
// Columns past a line's end count as its end.
QString SelectedText(const logstore::LogLines& lines, TextPos start,
                     TextPos end);

// The word of `text` at `column`, as columns [first, last). Where there is
// no word, the one character there.
std::pair<int, int> WordAt(const QString& text, int column);
