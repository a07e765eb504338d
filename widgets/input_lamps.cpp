/*
 * Shows input states as small lamps, either as widgets or painted straight into another view.
 * InputLamps::Show turns the bits of a report into one state per lamp and hands each to SetState,
 * which renews the tooltip and schedules a repaint. Painting then goes through the static Paint,
 * which copies a pixmap from a cache shared by all callers and has Draw fill it when needed. As it
 * uses QPixmap, Paint belongs on the GUI thread.
 */
#include "widgets/input_lamps.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "i18n/plant_texts.h"
#include "i18n/timeline_texts.h"
#include "station/qt_text.h"
#include "widgets/timeline_palette.h"

InputLamp::InputLamp(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setToolTip(FromUtf8(i18n::NoReportText[i18n::lgLatvian]));
  setAccessibleName(toolTip());
}

QString InputLamp::TipText(int state, bool live, i18n::Language language) {
  // kNoLine (-2) is tested before the general negative case, which would otherwise report it as
  // "no report".
  const QString word = state == kNoLine ? FromUtf8(i18n::LineLostText[language])
                       : state < 0      ? FromUtf8(i18n::NoReportText[language])
                       : state == 1     ? FromUtf8(i18n::StateWord[language].on)
                                    : FromUtf8(i18n::StateWord[language].off);
  if (live) return word;
  return word + QStringLiteral(" (") +
         FromUtf8(i18n::PlantNoLineText[language]) + u')';
}

void InputLamp::SetState(int state, i18n::Language language, bool live) {
  // Called for every lamp at every report: nothing is built when nothing
  // changed.
  if (state == state_ && language == language_ && live == live_) return;
  const QString tip = TipText(state, live, language);
  state_ = state;
  live_ = live;
  language_ = language;
  setToolTip(tip);
  setAccessibleName(tip);  // a screen reader says what the colour shows
  update();
}

void InputLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, QRectF(rect()), state_, live_);
}

namespace {

// `live` changes only the two lamp shapes; the crossed square and the dash look the same either
// way.
void Draw(QPainter& p, const QRectF& box, int state, bool live) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The pen straddles the outline, so the inset keeps the stroke inside the box: a 17-pixel box
  // leaves a disc 12 wide.
  const QRectF disc = box.adjusted(2.5, 2.5, -2.5, -2.5);
  const QColor& grey = timeline_palette::kNeutral;
  if (state == 1) {
    p.setPen(QPen(live ? timeline_palette::kOnEdge : grey.darker(130), 1.5));
    p.setBrush(live ? timeline_palette::kOn : grey);
    p.drawEllipse(disc);
  } else if (state == 0) {
    p.setPen(QPen(live ? timeline_palette::kOff : grey, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
  } else if (state == InputLamp::kNoLine) {
    // A crossed-out square: neither lamp shape, nor the dash.
    const QRectF square = disc.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(timeline_palette::kLost, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(square);
    p.drawLine(square.topLeft(), square.bottomRight());
    p.drawLine(square.topRight(), square.bottomLeft());
  } else {
    p.setPen(QPen(grey, 2));
    const qreal y = disc.center().y();
    p.drawLine(QPointF(disc.left() + 2, y), QPointF(disc.right() - 2, y));
  }
  p.restore();
}

}  // namespace

void InputLamp::Paint(QPainter& p, const QRectF& box, int state, bool live) {
  // A view of many stations draws thousands of lamps per frame: each look
  // is drawn once per pixel ratio and then copied.
  const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The cache holds pixmaps of kSize only, so another size is drawn directly.
  if (box.width() != kSize || box.height() != kSize) {
    Draw(p, box, state, live);
    return;
  }
  struct Cached {
    qreal ratio = 0;
    QPixmap pixmap;
  };
  static std::array<Cached, 8> cache;  // (state + 2) * 2 + live
  // State -2 not live takes slot 0, state 1 live takes slot 7.
  Cached& c = cache[static_cast<std::size_t>(
      (std::clamp(state, int{kNoLine}, 1) + 2) * 2 + (live ? 1 : 0))];
  // A new slot has ratio 0, which matches no real device, so its first use draws it. A slot keeps
  // one ratio: a different one replaces the pixmap.
  if (c.ratio != ratio) {
    QPixmap pixmap(QSize(kSize, kSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter draw(&pixmap);
    Draw(draw, QRectF(0, 0, kSize, kSize), state, live);
    draw.end();
    c = {ratio, pixmap};
  }
  p.drawPixmap(box.topLeft(), c.pixmap);
}

InputLamps::InputLamps(QWidget* parent, int left,
                       const std::array<int, i18n::kInputCount>& tops) {
  for (int i = 0; i < i18n::kInputCount; ++i) {
    // The parent widget owns the lamp; lamps_ only points to it.
    InputLamp* lamp = new InputLamp(parent);
    lamp->setObjectName(QStringLiteral("Lamp%1").arg(i + 1));
    lamp->move(left, tops[i]);
    lamps_[i] = lamp;
  }
}

void InputLamps::Show(std::optional<std::uint16_t> states,
                      i18n::Language language, bool lineLost) {
  for (int i = 0; i < i18n::kInputCount; ++i) {
    // A lost line wins over any states passed. Otherwise 0x0005 turns on Lamp1 and Lamp3.
    lamps_[i]->SetState(lineLost ? InputLamp::kNoLine
                        : states ? (*states >> i) & 1
                                 : InputLamp::kNoReport,
                        language);
  }
}
