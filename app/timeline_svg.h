// The timeline as an SVG picture, where the build has Qt Svg (a Windows
// build made without it saves the PNG picture only).
#pragma once

class QIODevice;
class QString;
class TimelineView;

// Whether this build writes SVG pictures.
bool TimelineSvgAvailable();

// Writes `view` as an SVG picture titled `title` to `out`.
void WriteTimelineSvg(QIODevice& out, const TimelineView& view,
                      const QString& title);
