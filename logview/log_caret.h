// The caret of the log view and what it selects: where each key's move takes
// it, through the rows of wrapped lines, by characters, words, rows and
// pages. Plain logic over a small description of the text as laid out, so
// every move is tested without a window; the view maps keys to moves and
// paints what this holds.
#pragma once

#include <QString>
#include <vector>

#include "logview/log_rows.h"
#include "logview/log_selection.h"

enum class CaretMove {
  kNextChar,
  kPreviousChar,
  kNextWord,
  kPreviousWord,
  kNextRow,
  kPreviousRow,
  kNextPage,
  kPreviousPage,
  kRowStart,
  kRowEnd,
  kTextStart,
  kTextEnd,
};

// The text as the view lays it out. Columns are UTF-16 units of a line; x is
// in pixels from the left of the line's rows.
class CaretText {
 public:
  virtual ~CaretText() = default;
  virtual int LineCount() const = 0;
  virtual QString LineText(int line) const = 0;
  // The column where each display row of `line` begins; the first is 0.
  virtual std::vector<int> RowStarts(int line) const = 0;
  virtual double XOf(TextPos pos, int row) const = 0;
  // The column of row `row` of `line` nearest to x.
  virtual int ColumnAt(int line, int row, double x) const = 0;
};

class LogCaret {
 public:
  const LogSelection& Selection() const { return selection_; }
  TextPos Cursor() const { return selection_.Cursor(); }

  // Moves the caret as `move` says; `extend` keeps the selection's anchor,
  // otherwise the selection is dropped. A page is `pageRows` display rows.
  // Returns the display rows the caret went, signed (down is positive).
  int Move(const CaretText& text, CaretMove move, bool extend, int pageRows);

  // The mouse: a click puts the caret at `pos` (Shift keeps the anchor), a
  // drag extends to `pos`, a double click selects the word there.
  void Click(TextPos pos, bool extend);
  void DragTo(TextPos pos) { selection_.ExtendTo(pos); }
  void SelectWord(const QString& lineText, TextPos pos);
  // Everything from the first line's start to `end`.
  void SelectAll(TextPos end) { selection_.Select({}, end); }
  void Select(TextPos anchor, TextPos cursor) {
    selection_.Select(anchor, cursor);
  }
  void Reset() { selection_.Reset(); }

  // Where `move` takes the caret from `from`, and the rows it went.
  struct Step {
    TextPos pos;
    int rows = 0;
  };
  static Step Where(const CaretText& text, TextPos from, CaretMove move,
                    int pageRows);

 private:
  LogSelection selection_;
};

// The display row of `pos` within its line, given the row starts.
int RowOfColumn(const std::vector<int>& rowStarts, int column);

// Word moves within one line: the start of the next word after `column` (or
// the line's end), and the start of the word before it (or 0). A word is a
// run of letters, digits and "_", or a run of other visible characters;
// blanks only separate.
int NextWordStart(const QString& text, int column);
int PreviousWordStart(const QString& text, int column);
// Character moves step over whole characters: a letter with its combining
// marks, a surrogate pair.
int NextCharacter(const QString& text, int column);
int PreviousCharacter(const QString& text, int column);
