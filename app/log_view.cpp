/*
 * Draws the stored lines that fit the viewport, using the vertical scroll bar's value as the index
 * of the top line. Appending lines changes only the store, so LinesAppended must follow to update
 * the range and repaint.
 */
#include "app/log_view.h"

#include <QPainter>
#include <QScrollBar>

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
}

void LogView::LinesAppended() {
  QScrollBar* bar = verticalScrollBar();
  // Read before the range grows: afterwards the old value would no longer equal the maximum, and
  // the view would stop following new lines.
  const bool atEnd = bar->value() == bar->maximum();
  UpdateScrollBar();
  if (atEnd) bar->setValue(bar->maximum());
  viewport()->update();
}

void LogView::Clear() {
  lines_.Clear();
  UpdateScrollBar();
  viewport()->update();
}

QString LogView::LineText(int index) const {
  const std::string_view line = lines_.Line(static_cast<std::size_t>(index));
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// The maximum is the top line at which the last page is full: 100 lines with 12 visible give 0 to
// 88.
void LogView::UpdateScrollBar() {
  const int lineHeight = fontMetrics().lineSpacing();
  const int visible = qMax(1, viewport()->height() / lineHeight);
  verticalScrollBar()->setRange(0, qMax(0, LineCount() - visible));
  verticalScrollBar()->setPageStep(visible);
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int lineHeight = fontMetrics().lineSpacing();
  // y is the baseline of the text, so the first line starts one ascent down.
  int y = fontMetrics().ascent();
  for (int i = verticalScrollBar()->value();
       i < LineCount() && y - lineHeight < viewport()->height(); ++i) {
    painter.drawText(2, y, LineText(i));
    y += lineHeight;
  }
}
