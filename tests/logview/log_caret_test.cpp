// The caret's moves over a text laid out in fixed-width rows: every key's
// move, from the places where moves go wrong (line ends, wrapped rows, the
// first and last rows, characters of two units), without a window.
#include "logview/log_caret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// Failures show a place as {line, column}.
inline void PrintTo(const TextPos& p, std::ostream* os) {
  *os << "{" << p.line << ", " << p.column << "}";
}

namespace {

// Lines wrapped every `wrap` columns; each column is 10 pixels wide.
class FixedRows : public CaretText {
 public:
  // `wrap` must be above 0: RowStarts steps by it and would never finish a non-empty line with 0.
  FixedRows(std::vector<QString> lines, int wrap)
      : lines_(std::move(lines)), wrap_(wrap) {}
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  QString LineText(int line) const override { return lines_.at(line); }
  // Row 0 is there from the start, so an empty line still has one row for the caret to stand on.
  // With a wrap of 8, 20 columns give {0, 8, 16}.
  std::vector<int> RowStarts(int line) const override {
    std::vector<int> starts{0};
    // Strictly less than the size: 16 columns give {0, 8} and no empty third row at 16.
    for (int c = wrap_; c < lines_.at(line).size(); c += wrap_) {
      starts.push_back(c);
    }
    return starts;
  }
  double XOf(TextPos pos, int row) const override {
    return 10.0 * (pos.column - RowStarts(pos.line).at(row));
  }
  // The inverse of XOf: rounds x to the nearest column, then keeps it inside the row.
  int ColumnAt(int line, int row, double x) const override {
    const std::vector<int> starts = RowStarts(line);
    const int start = starts.at(row);
    const bool last = row + 1 == static_cast<int>(starts.size());
    const int end =
        last ? static_cast<int>(lines_.at(line).size()) : starts[row + 1] - 1;
    // Going down from {2, 15}, x is 70: 16 + 7 makes 23, cut to 20, the end of the line.
    return std::clamp(start + static_cast<int>(std::lround(x / 10)), start,
                      end);
  }

 private:
  std::vector<QString> lines_;
  int wrap_;
};

// 0: 16 columns, two rows; 1: empty; 2: 20 columns, three rows; 3: "e" and a
// combining accent, a character beyond 16 bits (two units), "z".
const FixedRows kText({QStringLiteral("alpha beta_1 (x)"), QString(),
                       QStringLiteral("0123456789abcdefghij"),
                       QString::fromUtf8("e\xCC\x81\xF0\x9F\x98\x80z")},
                      8);

// `pageRows` counts only for the page moves; the other cases pass 0. `rows` is signed, negative
// upwards, and stays 0 for moves by character, word, row edge or text edge, even when they change
// the line.
struct MoveCase {
  const char* name;
  TextPos from;
  CaretMove move;
  int pageRows;
  TextPos to;
  int rows;  // display rows the caret went
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class CaretMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CaretMoves, GoWhereTheKeySays) {
  const MoveCase& c = GetParam();
  // Where is called without a LogCaret, so a case depends on nothing but its own row of the table.
  const LogCaret::Step step =
      LogCaret::Where(kText, c.from, c.move, c.pageRows);
  EXPECT_EQ(step.pos, c.to);
  EXPECT_EQ(step.rows, c.rows);
}

using M = CaretMove;
INSTANTIATE_TEST_SUITE_P(
    Keys, CaretMoves,
    ::testing::Values(
        MoveCase{"NextChar", {0, 0}, M::kNextChar, 0, {0, 1}, 0},
        MoveCase{"NextCharAtALineEnd", {0, 16}, M::kNextChar, 0, {1, 0}, 0},
        MoveCase{"NextCharAtTheEnd", {3, 5}, M::kNextChar, 0, {3, 5}, 0},
        MoveCase{"NextCharOverAnAccent", {3, 0}, M::kNextChar, 0, {3, 2}, 0},
        MoveCase{"NextCharOverTwoUnits", {3, 2}, M::kNextChar, 0, {3, 4}, 0},
        MoveCase{
            "PreviousCharOverTwoUnits", {3, 4}, M::kPreviousChar, 0, {3, 2}, 0},
        MoveCase{"PreviousCharAtALineStart",
                 {1, 0},
                 M::kPreviousChar,
                 0,
                 {0, 16},
                 0},
        MoveCase{
            "PreviousCharAtTheStart", {0, 0}, M::kPreviousChar, 0, {0, 0}, 0},
        MoveCase{"PastTheLineEndCountsAsTheEnd",
                 {0, 99},
                 M::kNextChar,
                 0,
                 {1, 0},
                 0},
        MoveCase{"NextWordSkipsTheBlank", {0, 0}, M::kNextWord, 0, {0, 6}, 0},
        MoveCase{"NextWordTakesDigitsAndUnderscore",
                 {0, 6},
                 M::kNextWord,
                 0,
                 {0, 13},
                 0},
        MoveCase{
            "NextWordStopsAtPunctuation", {0, 13}, M::kNextWord, 0, {0, 14}, 0},
        MoveCase{"NextWordFromMidWord", {0, 2}, M::kNextWord, 0, {0, 6}, 0},
        MoveCase{"NextWordAtALineEnd", {0, 16}, M::kNextWord, 0, {1, 0}, 0},
        MoveCase{"PreviousWord", {0, 13}, M::kPreviousWord, 0, {0, 6}, 0},
        MoveCase{
            "PreviousWordFromMidWord", {0, 9}, M::kPreviousWord, 0, {0, 6}, 0},
        MoveCase{"PreviousWordAtALineStart",
                 {1, 0},
                 M::kPreviousWord,
                 0,
                 {0, 16},
                 0},
        MoveCase{
            "NextRowWithinAWrappedLine", {0, 3}, M::kNextRow, 0, {0, 11}, 1},
        MoveCase{"NextRowIntoAnEmptyLine", {0, 11}, M::kNextRow, 0, {1, 0}, 1},
        MoveCase{"NextRowKeepsTheX", {2, 5}, M::kNextRow, 0, {2, 13}, 1},
        MoveCase{"NextRowOnAShorterRow", {2, 15}, M::kNextRow, 0, {2, 20}, 1},
        MoveCase{"NextRowFromTheLastRowGoesToTheEnd",
                 {3, 1},
                 M::kNextRow,
                 0,
                 {3, 5},
                 0},
        MoveCase{
            "PreviousRowKeepsTheX", {2, 12}, M::kPreviousRow, 0, {2, 4}, -1},
        MoveCase{"PreviousRowFromTheFirstRowGoesToTheStart",
                 {0, 3},
                 M::kPreviousRow,
                 0,
                 {0, 0},
                 0},
        MoveCase{"NextPage", {0, 2}, M::kNextPage, 3, {2, 2}, 3},
        MoveCase{"PreviousPage", {2, 2}, M::kPreviousPage, 3, {0, 2}, -3},
        MoveCase{
            "NextPageStopsAtTheLastRow", {2, 10}, M::kNextPage, 10, {3, 2}, 2},
        MoveCase{"RowStartOfAWrappedRow", {2, 12}, M::kRowStart, 0, {2, 8}, 0},
        MoveCase{"RowEndOfAWrappedRow", {2, 3}, M::kRowEnd, 0, {2, 7}, 0},
        MoveCase{"RowEndOfTheLastRow", {2, 17}, M::kRowEnd, 0, {2, 20}, 0},
        MoveCase{"TextStart", {2, 5}, M::kTextStart, 0, {0, 0}, 0},
        MoveCase{"TextEnd", {0, 5}, M::kTextEnd, 0, {3, 5}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogCaret, ExtendingKeepsTheAnchorAndAPlainMoveDropsIt) {
  LogCaret caret;
  caret.Click({0, 6}, false);
  // From the start of "beta_1" to the parenthesis: {0, 13}, which lies in row 1 at x 50.
  caret.Move(kText, CaretMove::kNextWord, true, 0);
  caret.Move(kText, CaretMove::kNextRow, true, 0);
  EXPECT_EQ(caret.Selection().Anchor(), (TextPos{0, 6}));
  EXPECT_EQ(caret.Cursor(), (TextPos{1, 0}));
  // The x is taken from where the caret stands now. The empty line pulled it to 0, so going back
  // up gives column 8 and not the 13 it came from.
  EXPECT_EQ(caret.Move(kText, CaretMove::kPreviousRow, true, 0), -1);
  EXPECT_EQ(caret.Cursor(), (TextPos{0, 8}));  // row 1 of line 0, x 0
  EXPECT_FALSE(caret.Selection().IsEmpty());
  // A plain move starts from the cursor, not from an edge of the selection: 8 becomes 9.
  caret.Move(kText, CaretMove::kNextChar, false, 0);
  EXPECT_TRUE(caret.Selection().IsEmpty());
  EXPECT_EQ(caret.Cursor(), (TextPos{0, 9}));
}

TEST(LogCaret, TheMouseClicksExtendsDragsAndSelectsWords) {
  LogCaret caret;
  caret.Click({2, 4}, false);
  // The drag moves only the cursor end; the place clicked stays as the other end.
  caret.DragTo({2, 9});
  EXPECT_EQ(caret.Selection().Start(), (TextPos{2, 4}));
  EXPECT_EQ(caret.Selection().End(), (TextPos{2, 9}));
  caret.Click({0, 1}, true);  // Shift+click: the anchor stays
  EXPECT_EQ(caret.Selection().Anchor(), (TextPos{2, 4}));
  EXPECT_EQ(caret.Cursor(), (TextPos{0, 1}));
  // Column 8 is inside "beta_1". The underscore and the digit belong to the word, and the end, 12,
  // is the column after its last character.
  caret.SelectWord(kText.LineText(0), {0, 8});
  EXPECT_EQ(caret.Selection().Start(), (TextPos{0, 6}));
  EXPECT_EQ(caret.Selection().End(), (TextPos{0, 12}));
  caret.SelectAll({3, 5});
  EXPECT_EQ(caret.Selection().Start(), (TextPos{0, 0}));
  EXPECT_EQ(caret.Selection().End(), (TextPos{3, 5}));
}

// FixedRows reads its lines with at(), which throws when there are none, so Move has to return
// before it asks for any line or row.
TEST(LogCaret, NoLinesNoMove) {
  const FixedRows empty({}, 8);
  LogCaret caret;
  for (CaretMove move : {CaretMove::kNextChar, CaretMove::kTextEnd,
                         CaretMove::kNextPage, CaretMove::kPreviousWord}) {
    EXPECT_EQ(caret.Move(empty, move, true, 5), 0);
    EXPECT_EQ(caret.Cursor(), (TextPos{}));
  }
}

// Words in the log's own lines: Latvian and Russian letters are letters.
struct WordCase {
  const char* name;
  const char* text;
  // Columns count QString's 16-bit units, not UTF-8 bytes: "ē" and each Russian letter take one.
  int column;
  int next;
  int previous;
};
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class WordMoves : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordMoves, StopAtWordStarts) {
  const WordCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  // Both searches start from the same column, so each case checks the two directions at once.
  EXPECT_EQ(NextWordStart(text, c.column), c.next);
  EXPECT_EQ(PreviousWordStart(text, c.column), c.previous);
}

// A run of punctuation is a stop of its own, but blanks are skipped: from 16, the start of "21",
// the next stop is the dot at 18 and the previous one "atslēgts" at 6. With no word left the
// search ends at the edge of the text, as in BlanksOnly with 3 and 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, WordMoves,
    ::testing::Values(
        WordCase{"LatvianWord", "NKPM  atslēgts  21.01.2010", 6, 16, 0},
        WordCase{"DatePunctuation", "NKPM  atslēgts  21.01.2010", 16, 18, 6},
        WordCase{"RussianBeforeHash", "вывод#2 - N1IP1", 0, 5, 0},
        WordCase{"HashThenDigit", "вывод#2 - N1IP1", 5, 6, 0},
        WordCase{"BlanksOnly", "   ", 1, 3, 0},
        WordCase{"AtTheEnd", "ab cd", 5, 5, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
