/*
 * Keeps a window on the screen: PlaceOver() reckons the frame the window will have and centres it,
 * PlacedWithin() fits that frame into the available area, and the decoration is taken off again
 * for the resize.
 */
#include "app/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

QRect PlacedWithin(const QRect& frame, const QRect& area) {
  // Shrinking comes first: std::clamp needs a lower bound no greater than the upper one. In an
  // area from 0, 1920 wide, a frame 400 wide at 1800 moves to 1520.
  const QSize size = frame.size().boundedTo(area.size());
  const int left = std::clamp(frame.left(), area.left(),
                              area.left() + area.width() - size.width());
  const int top = std::clamp(frame.top(), area.top(),
                             area.top() + area.height() - size.height());
  return QRect(QPoint(left, top), size);
}

void PlaceOver(QWidget& window, const QWidget& over) {
  const QScreen* screen = over.screen();
  if (!screen) return;
  // The decoration the window manager adds, as it does to `over`.
  const QRect overFrame = over.frameGeometry();
  const QRect overInside = over.geometry();
  const QMargins decoration(overInside.left() - overFrame.left(),
                            overInside.top() - overFrame.top(),
                            overFrame.right() - overInside.right(),
                            overFrame.bottom() - overInside.bottom());
  QRect frame(QPoint(0, 0), window.size().grownBy(decoration));
  frame.moveCenter(overFrame.center());
  const QRect placed = PlacedWithin(frame, screen->availableGeometry());
  window.resize(placed.size().shrunkBy(decoration));
  // move() places the frame's corner, while resize() above takes the size without the frame.
  window.move(placed.topLeft());
}
