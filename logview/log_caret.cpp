/*
 * Works out where a caret move ends in wrapped text and applies the result to a selection. Move
 * takes the selection's cursor, asks Where for the new place, and then either extends the
 * selection to it or drops the selection there. Where first clamps the starting place into the
 * text, then handles characters and words on the line's string, and rows and pages through the
 * layout that CaretText describes. No wanted x is kept between moves: each vertical move measures
 * it afresh from the current column.
 */
#include "logview/log_caret.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

enum class Kind { kBlank, kWord, kOther };

Kind KindOf(QChar c) {
  if (c.isSpace()) return Kind::kBlank;
  if (c.isLetterOrNumber() || c == u'_' || c.isMark()) return Kind::kWord;
  return Kind::kOther;
}

TextPos EndOf(const CaretText& text) {
  const int last = text.LineCount() - 1;
  if (last < 0) return {};
  return {last, static_cast<int>(text.LineText(last).size())};
}

// Moves `row` by `delta` display rows, stopping at the first and the last.
// Returns the rows moved, signed like `delta`.
int Advance(const CaretText& text, RowPos& row, int delta) {
  // Counts the steps really taken, so the caller can tell a stop at an edge from a move: asked for
  // 5 rows down with 2 left, it returns 2.
  int moved = 0;
  while (delta > 0) {
    const int rows = static_cast<int>(text.RowStarts(row.line).size());
    if (row.row + 1 < rows) {
      ++row.row;
    } else if (row.line + 1 < text.LineCount()) {
      row = {row.line + 1, 0};
    } else {
      break;
    }
    --delta;
    ++moved;
  }
  while (delta < 0) {
    if (row.row > 0) {
      --row.row;
    } else if (row.line > 0) {
      --row.line;
      // Going up enters the line above at its last row, the one that touches the row just left.
      row.row = static_cast<int>(text.RowStarts(row.line).size()) - 1;
    } else {
      break;
    }
    ++delta;
    --moved;
  }
  return moved;
}

}  // namespace

// `rowStarts` must not be empty. The search skips the first entry, so the result is at least 0.
// With starts 0, 10, 20, column 10 finds the entry 20 and gives row 1: a column where a row begins
// belongs to that row.
int RowOfColumn(const std::vector<int>& rowStarts, int column) {
  // The last row that starts at or before the column.
  const auto after =
      std::upper_bound(rowStarts.begin() + 1, rowStarts.end(), column);
  return static_cast<int>(after - rowStarts.begin()) - 1;
}

int NextCharacter(const QString& text, int column) {
  if (column >= text.size()) return static_cast<int>(text.size());
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(column);
  const qsizetype next = finder.toNextBoundary();
  // The finder answers -1 when there is no further boundary; the line's end is used then.
  return next < 0 ? static_cast<int>(text.size()) : static_cast<int>(next);
}

int PreviousCharacter(const QString& text, int column) {
  if (column <= 0) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(std::min<qsizetype>(column, text.size()));
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? 0 : static_cast<int>(previous);
}

// Leaves the run under `column`, then the blanks behind it. In "ab, cd" the stops after 0 are 2
// (the comma is a run of its own), 4 and 6.
int NextWordStart(const QString& text, int column) {
  const int size = static_cast<int>(text.size());
  int i = std::clamp(column, 0, size);
  if (i < size && KindOf(text[i]) != Kind::kBlank) {
    const Kind kind = KindOf(text[i]);
    while (i < size && KindOf(text[i]) == kind) ++i;
  }
  while (i < size && KindOf(text[i]) == Kind::kBlank) ++i;
  return i;
}

// Judges by the character before `column`, after passing over blanks. In "ab, cd" the stops from 6
// are 4, 2 and 0.
int PreviousWordStart(const QString& text, int column) {
  int i = std::clamp(column, 0, static_cast<int>(text.size()));
  while (i > 0 && KindOf(text[i - 1]) == Kind::kBlank) --i;
  if (i > 0) {
    const Kind kind = KindOf(text[i - 1]);
    while (i > 0 && KindOf(text[i - 1]) == kind) --i;
  }
  return i;
}

LogCaret::Step LogCaret::Where(const CaretText& text, TextPos from,
                               CaretMove move, int pageRows) {
  const int count = text.LineCount();
  if (count == 0) return {};
  TextPos pos = from;
  // The starting place may lie outside the text; the line and column are used as indexes below, so
  // both are brought into range first.
  pos.line = std::clamp(pos.line, 0, count - 1);
  const QString line = text.LineText(pos.line);
  const int length = static_cast<int>(line.size());
  pos.column = std::clamp(pos.column, 0, length);

  auto byRows = [&](int delta) -> Step {
    const std::vector<int> starts = text.RowStarts(pos.line);
    RowPos row{pos.line, RowOfColumn(starts, pos.column)};
    // Measured on the old row, before Advance changes it: a vertical move keeps the distance from
    // the left, not the column number.
    const double x = text.XOf(pos, row.row);
    const int moved = Advance(text, row, delta);
    // Nowhere further to go: the caret goes to the very start or end.
    if (moved == 0) return {delta > 0 ? EndOf(text) : TextPos{}, 0};
    return {{row.line, text.ColumnAt(row.line, row.row, x)}, moved};
  };

  switch (move) {
    case CaretMove::kNextChar:
    case CaretMove::kNextWord:
      if (pos.column < length) {
        pos.column = move == CaretMove::kNextWord
                         ? NextWordStart(line, pos.column)
                         : NextCharacter(line, pos.column);
      } else if (pos.line + 1 < count) {
        // The line break is a step of its own: from a line's end, the next character or word is
        // column 0 of the line below, even if blanks stand there.
        pos = {pos.line + 1, 0};
      }
      return {pos, 0};
    case CaretMove::kPreviousChar:
    case CaretMove::kPreviousWord:
      if (pos.column > 0) {
        pos.column = move == CaretMove::kPreviousWord
                         ? PreviousWordStart(line, pos.column)
                         : PreviousCharacter(line, pos.column);
      } else if (pos.line > 0) {
        pos = {pos.line - 1,
               static_cast<int>(text.LineText(pos.line - 1).size())};
      }
      return {pos, 0};
    case CaretMove::kNextRow:
      return byRows(1);
    case CaretMove::kPreviousRow:
      return byRows(-1);
    case CaretMove::kNextPage:
      // At least one row, so that a page key still moves the caret when `pageRows` is 0.
      return byRows(std::max(1, pageRows));
    case CaretMove::kPreviousPage:
      return byRows(-std::max(1, pageRows));
    case CaretMove::kRowStart: {
      const std::vector<int> starts = text.RowStarts(pos.line);
      return {{pos.line, starts[RowOfColumn(starts, pos.column)]}, 0};
    }
    case CaretMove::kRowEnd: {
      const std::vector<int> starts = text.RowStarts(pos.line);
      // With row starts 0 and 10 in a line of 15 columns, the end is 9 from column 3 and 15 from
      // column 12. Column 10 would already count as the second row.
      const std::size_t row =
          static_cast<std::size_t>(RowOfColumn(starts, pos.column));
      // A wrapped row ends before the place where the next row begins.
      return {
          {pos.line, row + 1 < starts.size() ? starts[row + 1] - 1 : length},
          0};
    }
    case CaretMove::kTextStart:
      return {};
    case CaretMove::kTextEnd:
      return {EndOf(text), 0};
  }
  return {pos, 0};
}

int LogCaret::Move(const CaretText& text, CaretMove move, bool extend,
                   int pageRows) {
  // The move starts at the cursor, not at an edge of the selection, even when the selection is
  // about to be dropped.
  const Step step = Where(text, selection_.Cursor(), move, pageRows);
  if (extend) {
    selection_.ExtendTo(step.pos);
  } else {
    selection_.MoveTo(step.pos);
  }
  return step.rows;
}

void LogCaret::Click(TextPos pos, bool extend) {
  if (extend) {
    selection_.ExtendTo(pos);
  } else {
    selection_.MoveTo(pos);
  }
}

void LogCaret::SelectWord(const QString& lineText, TextPos pos) {
  // The anchor goes to the word's start and the cursor to its end, so extending afterwards keeps
  // the start fixed.
  const auto [first, last] = WordAt(lineText, pos.column);
  selection_.Select({pos.line, first}, {pos.line, last});
}
