// A lamp per input beside its relay name: filled for state 1, hollow for
// state 0 (told apart by shape as well as colour), a dim dash before the
// run's first report and outside a run, a crossed-out square while the
// run's line is lost. A state that is no longer live (its line or its
// station gone) keeps its shape in grey. The tooltip says the state word.
#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "i18n/texts.h"

class QPainter;
class QRectF;

class InputLamp : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int state READ State)

 public:
  explicit InputLamp(QWidget* parent = nullptr);
  static constexpr int kNoReport = -1;
  static constexpr int kNoLine = -2;
  // kNoReport, kNoLine, or the input's state, 1 or 0.
  int State() const { return state_; }
  bool Live() const { return live_; }
  void SetState(int state, i18n::Language language, bool live = true);

  // The lamp's look in `box`, for views that draw many without a widget
  // each.
  static void Paint(QPainter& p, const QRectF& box, int state, bool live);
  static QString TipText(int state, bool live, i18n::Language language);
  static constexpr int kSize = 17;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int state_ = -1;
  bool live_ = true;
  i18n::Language language_ = i18n::lgLatvian;  // of the tooltip
};

class InputLamps {
 public:
  // Lamps named Lamp1..Lamp16, each in the row of its name field; `left` is
  // the column, `tops` the rows.
  InputLamps(QWidget* parent, int left,
             const std::array<int, i18n::kInputCount>& tops);
  // The states of the run's last report (bit i: input i + 1 in state 1), or
  // none; while the line is lost, no state at all.
  void Show(std::optional<std::uint16_t> states, i18n::Language language,
            bool lineLost = false);
  InputLamp* Lamp(int input) const { return lamps_.at(input - 1); }

 private:
  std::array<InputLamp*, i18n::kInputCount> lamps_{};
};
