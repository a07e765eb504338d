/*
 * Presents a log view to assistive technology as one string, the lines in sight. Text calls take a
 * fresh snapshot from InSight and translate between offsets in it and positions in the store with
 * OffsetOf and PosOf, which clamp. No snapshot is kept between calls, so an offset holds only
 * until the view scrolls or its lines change.
 */
#include "logview/log_view_accessible.h"

#include <QScrollBar>
#include <algorithm>

#include "logview/log_view.h"

LogViewAccessible::LogViewAccessible(LogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

QAccessibleInterface* LogViewAccessible::Create(const QString& className,
                                                QObject* object) {
  auto* view = qobject_cast<LogView*>(object);
  // Qt asks with the name of each class up the object's hierarchy, so a subclass of LogView
  // matches when its base's name comes round; null leaves the object to other factories.
  if (!view || className != QLatin1String("LogView")) return nullptr;
  return new LogViewAccessible(view);
}

LogView* LogViewAccessible::View() const {
  return static_cast<LogView*>(widget());
}

void* LogViewAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) {
    // The cast moves the pointer to the second base before it becomes void*; plain this would give
    // the caller the wrong address.
    return static_cast<QAccessibleTextInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString LogViewAccessible::text(QAccessible::Text kind) const {
  if (kind == QAccessible::Value) return InSight().text;
  return QAccessibleWidget::text(kind);
}

QAccessible::State LogViewAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.readOnly = true;
  s.multiLine = true;
  s.selectableText = true;
  return s;
}

LogViewAccessible::Visible LogViewAccessible::InSight() const {
  Visible v;
  const auto [first, end] = View()->LinesInSight();
  v.first = first;
  for (int line = first; line < end; ++line) {
    if (line != first) v.text += QLatin1Char('\n');
    // Taken after the newline is added, so it marks the line's own first character: "ab" and "cde"
    // give "ab\ncde" with starts 0 and 3.
    v.starts.push_back(static_cast<int>(v.text.size()));
    v.text += View()->LineText(line);
  }
  return v;
}

int LogViewAccessible::Visible::OffsetOf(TextPos pos) const {
  if (starts.empty() || pos.line < first) return 0;
  const int index = pos.line - first;
  if (index >= static_cast<int>(starts.size())) {
    return static_cast<int>(text.size());
  }
  const int start = starts[static_cast<std::size_t>(index)];
  // Leaves out the newline, so a column past the line's end stays on its line: in "ab\ncde",
  // column 9 of the first line gives 2.
  const int end = index + 1 < static_cast<int>(starts.size())
                      ? starts[static_cast<std::size_t>(index) + 1] - 1
                      : static_cast<int>(text.size());
  return std::clamp(start + pos.column, start, end);
}

TextPos LogViewAccessible::Visible::PosOf(int offset) const {
  if (starts.empty()) return {first, 0};
  offset = std::clamp(offset, 0, static_cast<int>(text.size()));
  // The last start not beyond the offset is its line. With starts 0 and 3, offset 2 is column 2 of
  // the first line and offset 3 is column 0 of the second. The first start is 0, so the index
  // can't be negative.
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  const int index = static_cast<int>(after - starts.begin()) - 1;
  return {first + index, offset - starts[static_cast<std::size_t>(index)]};
}

void LogViewAccessible::selection(int selectionIndex, int* startOffset,
                                  int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex != 0 || selectionCount() == 0) return;
  const Visible v = InSight();
  *startOffset = v.OffsetOf(View()->Selection().Start());
  *endOffset = v.OffsetOf(View()->Selection().End());
}

int LogViewAccessible::selectionCount() const {
  const LogSelection& s = View()->Selection();
  if (s.IsEmpty()) return 0;
  // Only the part in sight counts: none when it is all out of sight.
  const Visible v = InSight();
  // Ends above the sight both map to 0 and ends below it both to the text's length, so equal
  // offsets mean that nothing selected shows.
  return v.OffsetOf(s.Start()) < v.OffsetOf(s.End()) ? 1 : 0;
}

void LogViewAccessible::addSelection(int startOffset, int endOffset) {
  setSelection(0, startOffset, endOffset);
}

void LogViewAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  // Read as a store position, not through an offset, so a caret out of sight keeps its place.
  const TextPos cursor = View()->Selection().Cursor();
  View()->Select(cursor, cursor);
}

void LogViewAccessible::setSelection(int selectionIndex, int startOffset,
                                     int endOffset) {
  if (selectionIndex != 0) return;
  const Visible v = InSight();
  View()->Select(v.PosOf(startOffset), v.PosOf(endOffset));
}

int LogViewAccessible::cursorPosition() const {
  return InSight().OffsetOf(View()->Selection().Cursor());
}

void LogViewAccessible::setCursorPosition(int position) {
  const TextPos pos = InSight().PosOf(position);
  View()->Select(pos, pos);
}

QString LogViewAccessible::text(int startOffset, int endOffset) const {
  const QString all = InSight().text;
  startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
  // Held at or above the start, since mid takes a length of -1 as everything to the end.
  endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

int LogViewAccessible::characterCount() const {
  return static_cast<int>(InSight().text.size());
}

QRect LogViewAccessible::characterRect(int offset) const {
  const TextPos pos = InSight().PosOf(offset);
  LogView* view = View();
  QRect rect = view->CursorRect(pos);
  const QRect next = view->CursorRect({pos.line, pos.column + 1});
  // As wide as the character, when it is on the same row.
  if (next.top() == rect.top() && next.left() > rect.left()) {
    // QRect's right edge is inclusive: lefts of 10 and 18 give a right of 17 and a width of 8.
    rect.setRight(next.left() - 1);
  }
  return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int LogViewAccessible::offsetAtPoint(const QPoint& point) const {
  LogView* view = View();
  const QPoint local = view->viewport()->mapFromGlobal(point);
  if (!view->viewport()->rect().contains(local)) return -1;
  return InSight().OffsetOf(view->PosAt(local));
}

void LogViewAccessible::scrollToSubstring(int, int) {
  // The text is what is in sight: it needs no scrolling to be seen.
}

QString LogViewAccessible::attributes(int offset, int* startOffset,
                                      int* endOffset) const {
  // One plain run: no attributes anywhere.
  *startOffset = 0;
  *endOffset = std::max(offset, characterCount());
  return {};
}
