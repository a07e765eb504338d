// Lines of memory dump reports: the header, one line per cell, the marker
// lines and the empty-cell text, and the walk over the groups of nine bytes.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/decoder/language_texts.h"
#include "tests/support/chunk.h"
#include "tests/support/dump.h"
#include "tests/support/fake_host.h"
#include "wire/contract.h"

namespace {

using Lines = std::vector<std::string>;

// Year 2009, April 17th, 8:05:00; inputs 1 and 16 in state 0.
const Bytes kCell = {9, 4, 17, 8, 5, 0, 1, 128};
// An input in state 0 shows as x, one in state 1 as its own digit or letter. Time parts are not
// padded, so 8:05:00 reads 8,5,0.
const std::string kCellLine =
    "2009: 4: 17  8,5,0   x 2 3 4 5 6 7 8 9 A B C D E F x ";

// From input 10 on, the header gives the letter used in the cell lines together with the decimal
// number, which is the key for reading those lines.
const char* const kDesignation[16] = {
    "1", "2",     "3",     "4",     "5",     "6",     "7",     "8",
    "9", "A(10)", "B(11)", "C(12)", "D(13)", "E(14)", "F(15)", "G(16)"};

class DumpTest : public ::testing::Test {
 protected:
  // Builds the expected header from the names the host holds at the time of the call, so call it
  // before changing a name that the checked report was written with. With one title it has 1 + 1 +
  // 16 + 1 = 19 lines, with the two English titles 20.
  Lines Header(const LanguageTexts& t) const {
    Lines lines{" "};
    lines.insert(lines.end(), t.dumpTitles.begin(), t.dumpTitles.end());
    for (int i = 0; i < 16; ++i) {
      lines.push_back(std::string(t.labelPrefix) + kDesignation[i] + " - " +
                      host.names[i]);
    }
    lines.push_back(" ");
    return lines;
  }
  // Header, the given cell lines, SeparatorLine.
  Lines Report(const LanguageTexts& t, const Lines& cells) const {
    Lines lines = Header(t);
    lines.insert(lines.end(), cells.begin(), cells.end());
    lines.push_back(" ");
    return lines;
  }
  // Hands over the lines written since the last call, so that each check sees one report only. The
  // clear() makes the list empty without relying on what the move leaves behind.
  Lines Take() {
    Lines taken = std::move(host.lines);
    host.lines.clear();
    return taken;
  }

  // Must stay declared before the decoder, which is constructed with it and writes its lines to
  // it.
  FakeHost host;
  decoder::ReportDecoder d{host};
};

// --- In each language --------------------------------------------------------

class Dump : public DumpTest,
             public ::testing::WithParamInterface<LanguageTexts> {
 protected:
  // Runs after the decoder has been constructed, so these tests also need the decoder to ask for
  // the language when it writes and not when it is created.
  void SetUp() override { host.language = t.language; }
  const LanguageTexts& t = GetParam();
};

// Without a whole cell there is no header either.
TEST_P(Dump, ChunkOfTheKindAloneWritesOnlyTheSeparator) {
  Feed(d, {'3'});
  EXPECT_EQ(Take(), Lines{" "});
}

TEST_P(Dump, OneCellGetsTheHeaderItsLineAndTheSeparator) {
  Feed(d, DumpOf({WithNinth(kCell, 0)}));
  const Lines lines = Take();
  EXPECT_EQ(lines, Report(t, {kCellLine}));
  // One cell adds its line and the separator to the header: 19 + 2 = 21, or 20 + 2 = 22 with the
  // second English title.
  EXPECT_EQ(lines.size(), t.language == i18n::lgEnglish ? 22u : 21u);
}

// The ninth byte of a group carries nothing a cell needs, so a last group of eight bytes is still
// a whole cell. The second feed writes a header of its own although the dump before it was the
// same.
TEST_P(Dump, TwoCellsWithOrWithoutTheLastNinthByteShareOneHeader) {
  const Bytes second = {10, 12, 31, 23, 59, 59, 0, 0};
  const Lines expected =
      Report(t, {kCellLine,
                 "2010: 12: 31  23,59,59   1 2 3 4 5 6 7 8 9 A B "
                 "C D E F G "});
  Feed(d, DumpOf({WithNinth(kCell, 0), WithNinth(second, 0)}));  // 19 bytes
  EXPECT_EQ(Take(), expected);
  Feed(d, DumpOf({WithNinth(kCell, 0), second}));  // 18 bytes
  EXPECT_EQ(Take(), expected);
}

TEST_P(Dump, EmptyNameGivesTheLabelAlone) {
  host.names[0] = "";
  host.names[15] = "";
  Feed(d, DumpOf({kCell}));
  const Lines lines = Take();
  // Skips the blank line and the titles; input 1 stands here and input 16 fifteen lines further
  // on.
  const std::size_t first = t.dumpTitles.size() + 1;
  ASSERT_GT(lines.size(), first + 15);
  EXPECT_EQ(lines[first], std::string(t.labelPrefix) + "1 - ");
  EXPECT_EQ(lines[first + 15], std::string(t.labelPrefix) + "G(16) - ");
}

TEST_P(Dump, TwoDumpsInARowEachGetAHeaderWithTheNamesOfTheirMoment) {
  Feed(d, DumpOf({kCell}));
  EXPECT_EQ(Take(), Report(t, {kCellLine}));
  // Index 9 is input 10, labelled A(10). The first report was compared before this line because
  // Report() reads the current names.
  host.names[9] = "NOS \xD1\x8F 2";  // any text, Cyrillic too
  Feed(d, DumpOf({kCell}));
  const Lines second = Take();
  EXPECT_EQ(second, Report(t, {kCellLine}));
  // Checks the new name literally, since the comparison above takes it from the same host list as
  // the decoder. Input 1 is at titles + 1, so input 10 is at titles + 10.
  EXPECT_EQ(second[t.dumpTitles.size() + 10],
            std::string(t.labelPrefix) + "A(10) - NOS \xD1\x8F 2");
}

INSTANTIATE_TEST_SUITE_P(Languages, Dump,
                         ::testing::Values(kLatvian, kRussian, kEnglish),
                         [](const auto& info) { return info.param.name; });

// --- One cell, each language
// ----------------------------------------------------

// Expected lines of one cell between the header and the separator; the
// marker lines and the empty-cell text are named by "<start>", "<stop>" and
// "<empty>" and take the text of the language at hand.
struct CellCase {
  const char* name;
  Bytes cell;
  Lines lines;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

// Runs every cell case in every language; the placeholders let one row of the table serve all
// three.
class OneCell : public DumpTest,
                public ::testing::WithParamInterface<
                    std::tuple<CellCase, LanguageTexts>> {};

TEST_P(OneCell, GivesItsLines) {
  const auto& [c, t] = GetParam();
  Lines cells;
  for (const std::string& line : c.lines) {
    // A line that is no placeholder passes unchanged, so the date lines are the same in each
    // language.
    cells.push_back(line == "<start>"   ? t.startMarker
                    : line == "<stop>"  ? t.stopMarker
                    : line == "<empty>" ? t.emptyCell
                                        : line);
  }
  host.language = t.language;
  Feed(d, DumpOf({WithNinth(c.cell, 0)}));
  EXPECT_EQ(Take(), Report(t, cells));
}

const char* const kMarks = "   x 2 3 4 5 6 7 8 9 A B C D E F x ";

// A month from 30 to 254 writes the start marker and shows 30 less, so 34 shows as 4 and 254 as
// 224. A day from 40 to 254 writes the stop marker and shows 40 less, so 51 shows as 11. The value
// 255 is no mark: as a day it is left out of the line, as a month it makes the cell empty. A stop
// mark still comes before the empty-cell text. The year byte is added to 2000, so 255 gives 2255.
INSTANTIATE_TEST_SUITE_P(
    Cells, OneCell,
    ::testing::Combine(
        ::testing::Values(
            CellCase{"Plain", kCell, {kCellLine}},
            CellCase{"StartAndStopMarks",
                     {9, 34, 51, 8, 5, 0, 1, 128},
                     {"<start>", "<stop>",
                      std::string("2009: 4: 11  8,5,0") + kMarks}},
            CellCase{"Month30ShowsZero",
                     {9, 30, 17, 8, 5, 0, 1, 128},
                     {"<start>", std::string("2009: 0: 17  8,5,0") + kMarks}},
            CellCase{"Day40ShowsZero",
                     {9, 4, 40, 8, 5, 0, 1, 128},
                     {"<stop>", std::string("2009: 4: 0  8,5,0") + kMarks}},
            CellCase{"Month29Day39AreNoMarks",
                     {9, 29, 39, 8, 5, 0, 1, 128},
                     {std::string("2009: 29: 39  8,5,0") + kMarks}},
            CellCase{"Month254Day254",
                     {9, 254, 254, 8, 5, 0, 1, 128},
                     {"<start>", "<stop>",
                      std::string("2009: 224: 214  8,5,0") + kMarks}},
            CellCase{"Day255LeavesOutTheDay",
                     {9, 4, 255, 8, 5, 0, 1, 128},
                     {std::string("2009: 4: 8,5,0") + kMarks}},
            CellCase{"Day255AfterStartMark",
                     {9, 34, 255, 8, 5, 0, 1, 128},
                     {"<start>", std::string("2009: 4: 8,5,0") + kMarks}},
            CellCase{
                "Month255IsEmpty", {9, 255, 17, 8, 5, 0, 1, 128}, {"<empty>"}},
            CellCase{"Month255Day45StopsFirst",
                     {9, 255, 45, 8, 5, 0, 1, 128},
                     {"<stop>", "<empty>"}},
            CellCase{"Month255Day40StopsFirst",
                     {9, 255, 40, 8, 5, 0, 1, 128},
                     {"<stop>", "<empty>"}},
            CellCase{
                "Month255Day255", {9, 255, 255, 8, 5, 0, 1, 128}, {"<empty>"}},
            CellCase{"Year0",
                     {0, 4, 17, 8, 5, 0, 1, 128},
                     {std::string("2000: 4: 17  8,5,0") + kMarks}},
            CellCase{"Year255",
                     {255, 4, 17, 8, 5, 0, 1, 128},
                     {std::string("2255: 4: 17  8,5,0") + kMarks}},
            CellCase{"Time255",
                     {9, 4, 17, 255, 255, 255, 1, 128},
                     {std::string("2009: 4: 17  255,255,255") + kMarks}},
            CellCase{"Time0AndDay0",
                     {9, 0, 0, 0, 0, 0, 1, 128},
                     {std::string("2009: 0: 0  0,0,0") + kMarks}},
            CellCase{"StatesAllClear",
                     {9, 4, 17, 8, 5, 0, 0, 0},
                     {"2009: 4: 17  8,5,0   1 2 3 4 5 6 7 8 9 A B C D E F G "}},
            CellCase{"StatesAllSet",
                     {9, 4, 17, 8, 5, 0, 255, 255},
                     {"2009: 4: 17  8,5,0   x x x x x x x x x x x x x x x x "}},
            CellCase{
                "StatesAlternating",
                {9, 4, 17, 8, 5, 0, 170, 85},
                {"2009: 4: 17  8,5,0   1 x 3 x 5 x 7 x x A x C x E x G "}}),
        ::testing::Values(kLatvian, kRussian, kEnglish)),
    [](const auto& info) {
      // Both names are needed, since test names within a suite must be unique and each cell case
      // occurs once per language.
      return std::string(std::get<0>(info.param).name) +
             std::get<1>(info.param).name;
    });

// --- The walk over the groups
// ---------------------------------------------------

TEST_F(DumpTest, NinthByteOfAGroupChangesNothingWhateverItsValue) {
  // Month 34 and day 41 give this cell both marker lines, so the comparison covers markers as well
  // as plain cells.
  const Bytes second = {10, 34, 41, 1, 2, 3, 4, 5};
  Feed(d, DumpOf({WithNinth(kCell, 0), WithNinth(second, 0)}));
  const Lines expected = Take();
  // The values include the four kind characters and numbers that would be marks or an empty cell
  // in a month or day position. The list type is spelled out because characters and integers are
  // mixed.
  for (int ninth :
       std::initializer_list<int>{'3', '0', '1', '2', 30, 40, 255, 1}) {
    const auto b = static_cast<std::uint8_t>(ninth);
    Feed(d, DumpOf({WithNinth(kCell, b), WithNinth(second, b)}));
    EXPECT_EQ(Take(), expected) << "ninth byte " << ninth;
  }
}

TEST_F(DumpTest, InputStateHoldsTheLastCellsStates) {
  Feed(d, DumpOf({WithNinth(kCell, 0), {9, 4, 17, 8, 5, 0, 170, 85}}));
  EXPECT_EQ(Digits(d.InputState()), "1010101001010101");
  // An empty cell's states are decoded too.
  Feed(d, DumpOf({WithNinth(kCell, 0), {9, 255, 17, 8, 5, 0, 255, 255}}));
  EXPECT_EQ(Digits(d.InputState()), "0000000000000000");
}

// The last cell decodes to all ones, yet the reported states keep the 0000111111111111 of the
// change report. Change reports are compared with the reported states, so a dump must not alter
// them.
TEST_F(DumpTest, DumpLeavesReportedInputStateAlone) {
  Feed(d, {'1', 15, 0});
  Feed(d, DumpOf({WithNinth(kCell, 0), {9, 4, 17, 8, 5, 0, 0, 0}}));
  EXPECT_EQ(Digits(d.ReportedInputState()), "0000111111111111");
}

// Lengths that end inside a cell: no byte past the chunk is read (the chunk
// sits in a heap block of exactly its length), and the partial cell writes
// no line and decodes no states.
class PartialCell : public DumpTest,
                    public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PartialCell, WritesOnlyTheWholeCells) {
  const std::size_t length = GetParam();
  Bytes chunk = DumpOf({WithNinth(kCell, '3'), WithNinth(kCell, '3')});
  chunk.resize(length);
  // Gives the input states a pattern that differs from that of the cell, so that decoding a
  // partial cell would show. Take() then drops the lines this report wrote.
  Feed(d, {'1', 170, 85});
  Take();

  Feed(d, chunk);
  // The kind byte makes up for the ninth byte the last cell may lack: 9 bytes are the kind and one
  // cell of eight, 17 still hold one cell, and 18 hold two.
  const std::size_t whole = length / 9;
  if (whole == 0) {
    EXPECT_EQ(Take(), Lines{" "});
    EXPECT_EQ(Digits(d.InputState()), "1010101001010101");
  } else {
    EXPECT_EQ(Take(), Report(kLatvian, Lines(whole, kCellLine)));
    EXPECT_EQ(Digits(d.InputState()), "0111111111111110");
  }
}

// The end of the range is excluded, so the lengths run from 2 to 19, the full size of two groups
// with their ninth bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, PartialCell,
                         ::testing::Range<std::size_t>(2, 20),
                         [](const auto& info) {
                           return "Bytes" + std::to_string(info.param);
                         });

// By the same count, 227 whole cells need at least 227 * 9 = 2043 bytes.
TEST_F(DumpTest, LargestChunkHolds227Cells) {
  // Ends inside cell 228.
  const Bytes chunk = DumpFilling(
      wire::kMaxChunk, [](int) { return kCell; }, '3');
  Feed(d, chunk);
  EXPECT_EQ(Take(), Report(kLatvian, Lines(227, kCellLine)));
}

}  // namespace
