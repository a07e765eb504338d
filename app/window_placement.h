// Where a window opens: never with a part off the screen's available area
// (a window centred on a smaller parent near the screen's edge would start
// left of it).
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// `frame` moved, and shrunk where it is larger, into `area`.
QRect PlacedWithin(const QRect& frame, const QRect& area);

// Gives `window` (not shown yet) its place centred over `over`, within the
// available area of the screen `over` is on. The window's frame is reckoned
// like the frame of `over`, since it is not drawn yet.
void PlaceOver(QWidget& window, const QWidget& over);
