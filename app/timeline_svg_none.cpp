/*
 * Reports that SVG is unavailable, and writes nothing to the device.
 */
#include "app/timeline_svg.h"

bool TimelineSvgAvailable() { return false; }

void WriteTimelineSvg(QIODevice&, const TimelineView&, const QString&) {}
