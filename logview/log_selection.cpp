/*
 * Turns a selection between two places into the part marked on one line and into the string a copy
 * takes, and finds the bounds of a word. Places compare by line first and then by column, so start
 * and end come out right whichever way the selection was drawn. Columns are clamped to the line at
 * hand, so a place past a line's end is allowed.
 */
#include "logview/log_selection.h"

#include <QByteArray>
#include <algorithm>

std::optional<LogSelection::Span> LogSelection::SpanOf(int line,
                                                       int length) const {
  const TextPos start = Start();
  const TextPos end = End();
  if (IsEmpty() || line < start.line || line > end.line) return std::nullopt;
  Span span;
  span.from = line == start.line ? std::clamp(start.column, 0, length) : 0;
  span.to = line == end.line ? std::clamp(end.column, 0, length) : length;
  span.lineBreak = line < end.line;
  // An empty line inside the selection still counts through its break, while a selection that ends
  // at column 0 marks nothing on that last line.
  if (span.from >= span.to && !span.lineBreak) return std::nullopt;
  return span;
}

QString SelectedText(const logstore::LogLines& lines, TextPos start,
                     TextPos end) {
  const int count = static_cast<int>(lines.Count());
  if (count == 0 || !(start < end)) return {};
  start.line = std::clamp(start.line, 0, count - 1);
  end.line = std::clamp(end.line, 0, count - 1);

  // One byte more per line for the break, so the buffer is reserved once for the whole stretch.
  qsizetype bytes = 0;
  for (int i = start.line; i <= end.line; ++i) {
    bytes += static_cast<qsizetype>(lines.Line(i).size()) + 1;
  }
  // Whole lines go over as stored; only the two end lines are cut, in
  // UTF-16 columns.
  QByteArray utf8;
  utf8.reserve(bytes);
  for (int i = start.line; i <= end.line; ++i) {
    const std::string_view text = lines.Line(i);
    if (i != start.line) utf8 += '\n';
    if (i == start.line || i == end.line) {
      const QString line =
          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
      const int from =
          i == start.line ? std::clamp<int>(start.column, 0, line.size()) : 0;
      const int to = i == end.line ? std::clamp<int>(end.column, 0, line.size())
                                   : static_cast<int>(line.size());
      if (to > from) utf8 += line.mid(from, to - from).toUtf8();
    } else {
      utf8.append(text.data(), static_cast<qsizetype>(text.size()));
    }
  }
  return QString::fromUtf8(utf8);
}

std::pair<int, int> WordAt(const QString& text, int column) {
  const int size = static_cast<int>(text.size());
  column = std::clamp(column, 0, size);
  auto isWord = [&](int i) {
    return i >= 0 && i < size &&
           (text[i].isLetterOrNumber() || text[i] == u'_');
  };
  // A place just behind a word belongs to it: in "ab cd", column 2 gives [0, 2). At the end of a
  // text with no word before it, the result is empty.
  if (!isWord(column) && !isWord(column - 1)) {
    return {column, std::min(column + 1, size)};
  }
  int first = column;
  while (isWord(first - 1)) --first;
  int last = column;
  while (isWord(last)) ++last;
  return {first, last};
}
