/*
 * An event filter on the whole application catches each Show event and, for top-level windows
 * other than popups, tooltips and splash screens, fits the window into its screen before the event
 * reaches it. The event is then passed on, so showing goes ahead as usual.
 */
#include "widgets/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void FitWithinScreen(QWidget& window) {
  if (window.isMaximized() || window.isFullScreen()) return;
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (area.contains(frame)) return;
  const QRect inside = window.geometry();
  const QMargins decoration(
      inside.left() - frame.left(), inside.top() - frame.top(),
      frame.right() - inside.right(), frame.bottom() - inside.bottom());
  // Bounding the size first keeps each clamp's upper limit from falling below its lower one: a
  // frame 1400 wide in an area 1280 wide becomes 1280, and its left edge can only be the area's.
  const QSize size = frame.size().boundedTo(area.size());
  const int left = std::clamp(frame.left(), area.left(),
                              area.left() + area.width() - size.width());
  const int top = std::clamp(frame.top(), area.top(),
                             area.top() + area.height() - size.height());
  window.resize(size.shrunkBy(decoration));
  window.move(left, top);  // a window's position is its frame's
}

ScreenFit::ScreenFit(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
}

ScreenFit::~ScreenFit() {
  if (qApp) qApp->removeEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
        type != Qt::SplashScreen) {
      FitWithinScreen(*widget);
    }
  }
  return QObject::eventFilter(watched, event);
}
