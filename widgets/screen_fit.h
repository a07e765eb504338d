// Every window of the program within the available area of its screen when
// it is shown: a window laid out for a larger screen (the plant view's
// width, a detail's height) shrinks and moves to fit, down to a screen of
// 1,280 x 720 and below. A window that fits keeps its place and size.
#pragma once

#include <QObject>

class QWidget;

// `window` (shown, or at its show) moved, and shrunk where it is larger,
// into the available area of its screen, its frame included.
void FitWithinScreen(QWidget& window);

// Applies FitWithinScreen to every window the application shows, for as
// long as it lives.
class ScreenFit : public QObject {
 public:
  explicit ScreenFit(QObject* parent = nullptr);
  ~ScreenFit() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
