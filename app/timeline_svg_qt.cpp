/*
 * Draws a timeline view as an SVG picture of the view's size.
 */
#include <QPainter>
#include <QSvgGenerator>

#include "app/timeline_svg.h"
#include "widgets/timeline_view.h"

bool TimelineSvgAvailable() { return true; }

void WriteTimelineSvg(QIODevice& out, const TimelineView& view,
                      const QString& title) {
  // Device, size and title must be set before a painter begins on the generator.
  QSvgGenerator generator;
  generator.setOutputDevice(&out);
  generator.setSize(view.size());
  generator.setViewBox(QRect(QPoint(0, 0), view.size()));
  generator.setTitle(title);
  QPainter p(&generator);
  view.Render(p);
}
