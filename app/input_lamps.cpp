/*
 * Shows the state of each input as a small lamp whose shape, not just its colour, tells the states
 * apart. InputLamps creates one lamp per input and spreads a report's bits over them; each lamp
 * keeps its state and language, and repaints only when one of them changes.
 */
#include "app/input_lamps.h"

#include <QPainter>

#include "app/timeline_palette.h"
#include "i18n/timeline_texts.h"
#include "station/qt_text.h"

namespace {
constexpr int kLampSize = 17;
}

InputLamp::InputLamp(QWidget* parent) : QWidget(parent) {
  setFixedSize(kLampSize, kLampSize);
  setToolTip(Q(i18n::NoReportText[i18n::lgLatvian]));
  setAccessibleName(toolTip());
}

void InputLamp::SetState(int state, i18n::Language language) {
  // Called for every lamp at every report: nothing is built when nothing
  // changed.
  if (state == state_ && language == language_) return;
  // kNoLine is tested before the sign, so a lost line gets its own text whatever the value of that
  // constant.
  const QString tip = state == kNoLine ? Q(i18n::LineLostText[language])
                      : state < 0      ? Q(i18n::NoReportText[language])
                      : state == 1     ? Q(i18n::StateWord[language].on)
                                       : Q(i18n::StateWord[language].off);
  state_ = state;
  language_ = language;
  setToolTip(tip);
  setAccessibleName(tip);  // a screen reader says what the colour shows
  update();
}

void InputLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 17 pixels less 2.5 on each side leave a disc 12 across, with room for the pen, half of
  // which falls outside the shape.
  const QRectF disc = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
  if (state_ == 1) {
    p.setPen(QPen(timeline_palette::kOnEdge, 1.5));
    p.setBrush(timeline_palette::kOn);
    p.drawEllipse(disc);
  } else if (state_ == 0) {
    p.setPen(QPen(timeline_palette::kOff, 2.5));
    p.setBrush(Qt::NoBrush);
    // The ring's pen is thicker, so the shape is drawn in: 10.5 + 2.5 makes 13 across, close to
    // the 13.5 of the filled disc.
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
  } else if (state_ == kNoLine) {
    // A crossed-out square: neither lamp shape, nor the dash.
    const QRectF box = disc.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(timeline_palette::kLost, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
  } else {
    p.setPen(QPen(timeline_palette::kNeutral, 2));
    const qreal y = disc.center().y();
    p.drawLine(QPointF(disc.left() + 2, y), QPointF(disc.right() - 2, y));
  }
}

// The parent owns the lamps; `left` and `tops` are in its coordinates.
InputLamps::InputLamps(QWidget* parent, int left,
                       const std::array<int, i18n::kInputCount>& tops) {
  for (int i = 0; i < i18n::kInputCount; ++i) {
    InputLamp* lamp = new InputLamp(parent);
    lamp->setObjectName(QStringLiteral("Lamp%1").arg(i + 1));
    lamp->move(left, tops[i]);
    lamps_[i] = lamp;
  }
}

// Bit i belongs to lamp i + 1: states of 5 (binary 101) light lamps 1 and 3. A lost line wins over
// any states passed with it, and no states means no report yet.
void InputLamps::Show(std::optional<std::uint16_t> states,
                      i18n::Language language, bool lineLost) {
  for (int i = 0; i < i18n::kInputCount; ++i) {
    lamps_[i]->SetState(lineLost ? InputLamp::kNoLine
                        : states ? (*states >> i) & 1
                                 : InputLamp::kNoReport,
                        language);
  }
}
