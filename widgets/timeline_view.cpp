/*
 * Paints the model's states as lanes with a time axis and a legend, and turns pixels into seconds
 * and back through one shared pair, from_ and perPixel_. A fit is only requested at first;
 * EnsureFitted works it out when the pair is next needed, which is why const methods may change
 * it. Wheel and drag handlers change the pair and then call AfterUserMove, which settles whether
 * the view still follows the present. New data comes in through ModelChanged, which moves the
 * picture only while following.
 */
#include "widgets/timeline_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "i18n/timeline_texts.h"
#include "station/clock_text.h"
#include "station/qt_text.h"
#include "widgets/timeline_palette.h"

namespace {

namespace pal = timeline_palette;
using timeline::LaneState;
using timeline::Seconds;

constexpr int kLabelWidth = 150;
constexpr int kTop = 6;
constexpr int kRight = 12;
constexpr int kAxisHeight = 58;  // ticks, the span, the legend
// BandRect takes six pixels off the pitch as spacing, so the narrowest lane still has a band six
// pixels high, enough for the two-pixel outline of state 0 to look hollow.
constexpr int kMinPitch = 12;
constexpr double kMinPerPixel = 0.01;           // a second is 100 px
constexpr double kMaxPerPixel = 86400.0 * 365;  // a year per pixel
constexpr double kInitialSpan = 600;            // ten minutes
constexpr double kYoungMinSpan = 10;  // a run of seconds: not 100 px a second

// Dates and times read as the log's lines do: the user's short date and
// long time.
std::tm TmOf(const timeline::CivilTime& c) {
  // std::tm counts years from 1900 and months from zero, so March 2024 is stored as 124 and 2. The
  // weekday and the day of the year are left at zero.
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  t.tm_isdst = -1;
  return t;
}
QString DateOf(const timeline::CivilTime& c) {
  return FromUtf8(ClockTextOf(TmOf(c)).date);
}
// On the user's clock, 12 or 24 hours.
QString ClockOf(const timeline::CivilTime& c, bool seconds) {
  return FromUtf8(ClockOfDayText(TmOf(c), seconds));
}
QString MomentText(Seconds t) {
  const ClockText text = ClockTextOf(TmOf(timeline::CivilOf(t)));
  return FromUtf8(text.date) + QLatin1Char(' ') + FromUtf8(text.time);
}

// A state word as a heading: "Connect." reads "Connect".
QString Bare(QString word) {
  if (word.endsWith(QLatin1Char('.'))) word.chop(1);
  return word;
}

// Tick steps of the time axis, in seconds.
constexpr double kSteps[] = {1,      2,      5,       10,      15,    30,
                             60,     120,    300,     600,     900,   1800,
                             3600,   7200,   10800,   21600,   43200, 86400,
                             172800, 604800, 2592000, 31536000};

}  // namespace

// The model is kept by reference and must outlive the view. The names and the clock are kept as
// functions and called anew when needed, so a renamed input shows at the next repaint.
TimelineView::TimelineView(const timeline::StatesOverTime& states, Names names,
                           Now now, QWidget* parent)
    : QWidget(parent),
      states_(states),
      names_(std::move(names)),
      now_(std::move(now)) {
  // Without tracking, move events come only while a button is held, and the text and line under
  // the pointer would not follow a plain hover.
  setMouseTracking(true);
  // Room for sixteen lanes at the smallest pitch: 6 + 16 * 12 + 58 makes 256 pixels of height, and
  // the width leaves the plot 188 pixels after its right margin.
  setMinimumSize(kLabelWidth + 200, kTop + 16 * kMinPitch + kAxisHeight);
  // Qt no longer clears the background before a paint, so Render has to cover the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineView::SetLanguage(i18n::Language language) {
  language_ = language;
  update();
}

void TimelineView::SetLegend(std::vector<LegendItem> items) {
  legend_ = std::move(items);
  update();
}

QString TimelineView::GapText() const {
  return gapText_ ? FromUtf8((*gapText_)[language_]) : QString();
}

QString TimelineView::Title() const {
  EnsureFitted();
  // Rounding down instead of towards zero keeps moments before the epoch in their own second as
  // well.
  const QString span = MomentText(static_cast<Seconds>(std::floor(from_))) +
                       QStringLiteral(" — ") +
                       MomentText(static_cast<Seconds>(std::floor(To())));
  return name_ ? FromUtf8((*name_)[language_]) + QStringLiteral(": ") + span
               : span;
}

void TimelineView::SetTexts(const i18n::PerLanguage<i18n::Text>* gapText,
                            const i18n::PerLanguage<i18n::Text>* emptyText) {
  // Only the pointers are kept, so the texts must live as long as the view. Either may be null: a
  // gap then has an empty word, and an empty model shows no message.
  gapText_ = gapText;
  emptyText_ = emptyText;
}

QRect TimelineView::PlotRect() const {
  // The width is at least one pixel, because the fitting methods divide by it. The height is a
  // whole number of lanes, so what the division in LanePitch leaves over stays below the plot: a
  // widget 300 high gives a pitch of 14 and a plot of 224.
  return QRect(kLabelWidth, kTop, std::max(1, width() - kLabelWidth - kRight),
               LanePitch() * timeline::kLaneCount);
}

int TimelineView::LanePitch() const {
  return std::max(kMinPitch,
                  (height() - kTop - kAxisHeight) / timeline::kLaneCount);
}

QRect TimelineView::BandRect(int lane) const {
  const QRect plot = PlotRect();
  const int pitch = LanePitch();
  return QRect(plot.left(), plot.top() + lane * pitch + 3, plot.width(),
               pitch - 6);
}

int TimelineView::XOf(double moment) const {
  EnsureFitted();
  const double x = (moment - from_) / perPixel_;
  // The clamp keeps the conversion to int defined for moments very far away. The result may lie
  // outside the plot, and callers that care test for it.
  return PlotRect().left() +
         static_cast<int>(std::floor(std::clamp(x, -1e6, 1e6)));
}

double TimelineView::TimeAt(int x) const {
  EnsureFitted();
  // Half a pixel is added to give the middle of the column: with from_ at 100 and 2 seconds per
  // pixel, the third column answers 105.
  return from_ + (x - PlotRect().left() + 0.5) * perPixel_;
}

void TimelineView::ShowSpan(double from, double to) {
  const int w = PlotRect().width();
  // The start is kept exactly, so when the scale meets a limit it is the end of the span that
  // moves. An empty or reversed span gets the finest scale.
  perPixel_ = std::clamp((to - from) / w, kMinPerPixel, kMaxPerPixel);
  from_ = from;
  // A fit still pending would overwrite this span at the next read, and a young run would be
  // rescaled by the next report.
  fitPending_ = false;
  young_ = false;
  update();
}

void TimelineView::FitAll() {
  fitPending_ = true;
  update();
}

void TimelineView::EnsureFitted() const {
  // Everything that reads from_ or perPixel_ for a result calls this first; once a fit is done it
  // costs only this test.
  if (!fitPending_) return;
  const auto extent = states_.Extent(now_());
  const int w = PlotRect().width();
  if (!extent) {
    // Nothing yet: the last minutes up to the present; fitted once there is
    // something to show.
    perPixel_ = std::clamp(kInitialSpan / w, kMinPerPixel, kMaxPerPixel);
    // The request stays pending here, so each call works out the window again and it keeps up with
    // the clock until the model has an extent.
    from_ = static_cast<double>(now_()) - perPixel_ * w;
    return;
  }
  fitPending_ = false;
  const auto first = static_cast<double>(extent->first);
  const auto last = static_cast<double>(extent->second);
  if (followable_) {
    // Ten minutes up to now; a shorter run fills the view, from its start.
    young_ = last - first < kInitialSpan;
    if (young_) return FitYoung(first, last);
    perPixel_ = std::clamp(kInitialSpan / w, kMinPerPixel, kMaxPerPixel);
    PresentAtRightEdge(last);
  } else {
    // A margin on both sides, 3% of the run but at least a minute: a run of 1000 seconds gets 60
    // on each side and shows 1120. The percentage takes over beyond 2000 seconds.
    const double pad = std::max(60.0, (last - first) * 0.03);
    perPixel_ =
        std::clamp((last - first + 2 * pad) / w, kMinPerPixel, kMaxPerPixel);
    from_ = first - pad;
  }
}

void TimelineView::FitYoung(double first, double last) const {
  const int w = PlotRect().width();
  // A run shorter than ten seconds is scaled as if it were ten: 3 seconds of data on a plot 500
  // pixels wide give 0.02 seconds per pixel.
  perPixel_ = std::clamp(std::max(last - first, kYoungMinSpan) / w,
                         kMinPerPixel, kMaxPerPixel);
  PresentAtRightEdge(last);
}

void TimelineView::PresentAtRightEdge(double present) const {
  // In the last pixel column, not just past it.
  from_ = present - perPixel_ * (PlotRect().width() - 1);
}

void TimelineView::SetFollowing(bool following) {
  // A view that is not followable turns every request into off, so SetFollowable has to come
  // before this call.
  following = following && followable_;
  // The signal is sent on a change only, but asking again while already following still brings the
  // present back to the edge below.
  if (following_ != following) {
    following_ = following;
    emit FollowingChanged(following_);
  }
  if (!following_) return;
  // Asked for: the present goes to the right edge at once.
  EnsureFitted();
  if (const auto extent = states_.Extent(now_())) {
    PresentAtRightEdge(static_cast<double>(extent->second));
  }
  update();
}

void TimelineView::ModelChanged() {
  EnsureFitted();
  if (following_) {
    // The present moves on: once it reaches the right edge, the picture
    // moves with it.
    const auto extent = states_.Extent(now_());
    // While the run is young, each change rescales it. Once it reaches 600 seconds, the last scale
    // stays and only the start of the view moves.
    if (extent && young_) {
      const auto first = static_cast<double>(extent->first);
      const auto last = static_cast<double>(extent->second);
      // Grown to the usual span: from here on the picture moves instead.
      young_ = last - first < kInitialSpan;
      if (young_) FitYoung(first, last);
    }
    // To() lies one column past the last one, so the test is against that column's start. With
    // from_ at 0, one second per pixel and 600 columns, a present of 600 exceeds 599 and from_
    // becomes 1. A present further left moves nothing, and the data grows into the free space.
    if (extent && static_cast<double>(extent->second) > To() - perPixel_) {
      PresentAtRightEdge(static_cast<double>(extent->second));
    }
  }
  update();
}

void TimelineView::Zoom(double factor, double anchor) {
  EnsureFitted();
  // The anchor's distance from the left edge in pixels is held while the scale changes. With from_
  // at 0, one second per pixel and an anchor at 100, a factor of 0.8 moves from_ to 20, and the
  // anchor is still 100 pixels in. The start is computed from the clamped scale, so this holds at
  // the limits too.
  const double x = (anchor - from_) / perPixel_;
  perPixel_ = std::clamp(perPixel_ * factor, kMinPerPixel, kMaxPerPixel);
  from_ = anchor - x * perPixel_;
}

void TimelineView::Scroll(double seconds) {
  EnsureFitted();
  from_ += seconds;
}

void TimelineView::AfterUserMove() {
  // Following goes on while the present stays in view at the right edge,
  // and comes back when the operator brings it there. The operator's span
  // holds from now on, however young the run.
  young_ = false;
  if (followable_) {
    const auto extent = states_.Extent(now_());
    const bool atPresent =
        extent && To() >= static_cast<double>(extent->second) - perPixel_;
    // With an empty model there is no present to be at, so a user's move then ends following.
    if (atPresent != following_) {
      following_ = atPresent;
      emit FollowingChanged(following_);
    }
    // Puts the present back on the edge if the move left it slightly beyond. ModelChanged does not
    // call back here, so the two cannot loop.
    if (following_) ModelChanged();
  }
  update();
}

void TimelineView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const bool scroll =
      delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
  // A usual wheel notch is 120 units, so this counts notches, with fractions from finer devices.
  // Sideways movement wins over vertical when an event carries both.
  const double steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120.0;
  if (scroll) {
    // One notch moves the view by a tenth of its width; turning the wheel up goes back in time.
    Scroll(-steps * 0.1 * perPixel_ * PlotRect().width());
  } else {
    // While following, the zoom goes about the present, which stays where
    // it is, so the data before it stays in view; the empty future beyond
    // the right edge is never zoomed into.
    const auto extent = following_ ? states_.Extent(now_()) : std::nullopt;
    const double anchor = extent
                              ? static_cast<double>(extent->second)
                              : TimeAt(static_cast<int>(event->position().x()));
    // Each notch up leaves 80% of the span in view, two leave 64%, and one down shows 125%.
    Zoom(std::pow(0.8, steps), anchor);
  }
  AfterUserMove();
  event->accept();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
    return QWidget::mousePressEvent(event);
  }
  EnsureFitted();
  dragButton_ = event->button();
  dragX_ = static_cast<int>(event->position().x());
  // A drag is computed from the state at the press, not from the previous move, so rounding does
  // not add up and returning the pointer to the pressed point restores the view. A fit must be
  // settled before this is copied.
  dragFrom_ = from_;
  dragPerPixel_ = perPixel_;
  event->accept();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
  const int x = static_cast<int>(event->position().x());
  if (dragButton_ == Qt::LeftButton) {
    // The picture follows the pointer.
    from_ = dragFrom_ - (x - dragX_) * perPixel_;
    AfterUserMove();
  } else if (dragButton_ == Qt::RightButton) {
    // To the right zooms in, to the left out, around the pressed point.
    const double anchor =
        dragFrom_ + (dragX_ - PlotRect().left()) * dragPerPixel_;
    // The scale changes exponentially, so equal distances zoom by equal factors: 150 pixels to the
    // right leave about 37% of the span, and 150 to the left show about 2.7 times as much.
    perPixel_ = std::clamp(dragPerPixel_ * std::exp(-(x - dragX_) / 150.0),
                           kMinPerPixel, kMaxPerPixel);
    from_ = anchor - (dragX_ - PlotRect().left()) * perPixel_;
    AfterUserMove();
  }
  pointerX_ = x;
  // Sent after the drag has changed the view, so the text tells the time now under the pointer.
  emit PointerText(TextAt(event->position().toPoint()));
  update();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go of another button leaves the current drag running.
  if (event->button() == dragButton_) dragButton_ = Qt::NoButton;
}

void TimelineView::leaveEvent(QEvent*) {
  // A negative position is left of the plot, so paintEvent draws no pointer line.
  pointerX_ = -1;
  emit PointerText(QString());
  update();
}

QString TimelineView::TextAt(QPoint point) const {
  const QRect plot = PlotRect();
  // This test also keeps the lane number computed below within range, since the plot is exactly as
  // high as its lanes.
  if (!plot.contains(point)) return {};
  const auto at = static_cast<Seconds>(std::floor(TimeAt(point.x())));
  // Read once, so that every lane is judged against the same present.
  const Seconds now = now_();
  // The order in which the states are listed in the text. It also indexes the groups, so a state
  // added here needs a word above all in the lambda below.
  const LaneState order[] = {LaneState::kOn, LaneState::kOff,
                             LaneState::kUnknown, LaneState::kLost,
                             LaneState::kGap};
  auto word = [this](LaneState s) {
    switch (s) {
      case LaneState::kOn:
        return FromUtf8(i18n::StateWord[language_].on);
      case LaneState::kOff:
        return FromUtf8(i18n::StateWord[language_].off);
      case LaneState::kUnknown:
        return FromUtf8(i18n::NoReportText[language_]);
      case LaneState::kLost:
        return FromUtf8(i18n::LineLostText[language_]);
      default:
        return GapText();
    }
  };
  // An input without a name is called by its label.
  auto name = [this](int lane) {
    const QString n = names_(lane + 1).trimmed();
    return n.isEmpty() ? FromUtf8(i18n::RelayLabel[lane]) : n;
  };
  QStringList groups[std::size(order)];
  LaneState pointed = LaneState::kGap;
  const int lane = (point.y() - plot.top()) / LanePitch();
  for (int i = 0; i < timeline::kLaneCount; ++i) {
    const LaneState s = timeline::StateAt(states_, i, at, now);
    if (i == lane) pointed = s;
    for (std::size_t g = 0; g < std::size(order); ++g) {
      if (order[g] == s) groups[g] << name(i);
    }
  }
  QStringList parts;
  for (std::size_t g = 0; g < std::size(order); ++g) {
    if (groups[g].isEmpty()) continue;
    // When every input shares one state, a single phrase stands in place of sixteen names.
    parts << Bare(word(order[g])) + QStringLiteral(": ") +
                 (groups[g].size() == timeline::kLaneCount
                      ? FromUtf8(i18n::AllInputsText[language_])
                      : groups[g].join(QStringLiteral(", ")));
  }
  return MomentText(at) + QStringLiteral("   ") + name(lane) +
         QStringLiteral(": ") + word(pointed) + QStringLiteral("   ") +
         parts.join(QStringLiteral("; "));
}

void TimelineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Render(p);
  // Drawn over the finished picture and only across the lanes, not through the input names or the
  // margin.
  if (pointerX_ >= PlotRect().left() && pointerX_ <= PlotRect().right()) {
    p.setPen(QPen(pal::kText, 1, Qt::DashLine));
    p.drawLine(pointerX_, PlotRect().top(), pointerX_, PlotRect().bottom());
  }
}

void TimelineView::Render(QPainter& p) const {
  EnsureFitted();
  const QRect plot = PlotRect();
  const int pitch = LanePitch();
  // The whole widget is filled, not just the plot, because nothing else clears the old picture.
  p.fillRect(rect(), pal::kLane);
  p.setFont(font());

  // Lanes, their names as they are now.
  for (int i = 0; i < timeline::kLaneCount; ++i) {
    const QRect lane(plot.left(), plot.top() + i * pitch, plot.width(), pitch);
    if (i % 2 == 1) p.fillRect(lane, pal::kLaneAlt);
    const QRect label(4, lane.top(), kLabelWidth - 8, pitch);
    p.setPen(pal::kNeutral);
    const QString tag = FromUtf8(i18n::RelayLabel[i]);
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, tag);
    const int tagWidth = 44;
    p.setPen(pal::kText);
    const QRect nameBox = label.adjusted(tagWidth, 0, 0, 0);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(names_(i + 1), Qt::ElideRight,
                                          nameBox.width()));
  }

  // The grid goes under the bands: solid ones hide it, while gaps, hatching and hollow bands let
  // it show through.
  DrawGrid(p);

  // One summary per pixel column, then one rectangle per run of columns of
  // one state in each lane.
  const Seconds now = now_();
  // The columns are summarised with the same start, scale and width as the drawing uses, so column
  // c belongs to pixel plot.left() + c. The buffer is a member so that its memory can serve the
  // next paint.
  timeline::SummariseColumns(states_, from_, perPixel_, plot.width(), now,
                             columns_);
  QVector<QRect> on, off, mixed, unknown, lost;
  for (int i = 0; i < timeline::kLaneCount; ++i) {
    const QRect band = BandRect(i);
    int c = 0;
    while (c < plot.width()) {
      const LaneState s = timeline::StateOf(columns_[c], i);
      // Neighbouring columns of one state become one rectangle: on, on, off gives widths of 2 and
      // 1. The end starts at c + 1, so the loop advances even for a single column.
      int e = c + 1;
      while (e < plot.width() && timeline::StateOf(columns_[e], i) == s) ++e;
      const QRect r(plot.left() + c, band.top(), e - c, band.height());
      switch (s) {
        case LaneState::kOn:
          on.push_back(r);
          break;
        case LaneState::kOff:
          // Hollow: the band's outline, two pixels wide.
          off.push_back(QRect(r.left(), r.top(), r.width(), 2));
          off.push_back(QRect(r.left(), r.bottom() - 1, r.width(), 2));
          // The side edges are kept within the run. For a run one pixel wide, the width drops to 1
          // and the right edge falls back to the left one, so the neighbouring column is not
          // painted over.
          off.push_back(
              QRect(r.left(), r.top(), std::min(2, r.width()), r.height()));
          off.push_back(QRect(std::max(r.left(), r.right() - 1), r.top(),
                              std::min(2, r.width()), r.height()));
          break;
        case LaneState::kMixed:
          mixed.push_back(r);
          break;
        case LaneState::kUnknown:
          unknown.push_back(r);
          break;
        case LaneState::kLost:
          lost.push_back(r);
          break;
        case LaneState::kGap:
          break;
      }
      c = e;
    }
  }
  p.setPen(Qt::NoPen);
  auto fill = [&](const QVector<QRect>& rects, const QBrush& brush) {
    // Rectangles are collected by state and drawn in one call each. The pen is off, as an outline
    // would add a pixel to each band and cover its neighbour.
    if (rects.isEmpty()) return;
    p.setBrush(brush);
    p.drawRects(rects);
  };
  fill(unknown, QBrush(pal::kNeutral, Qt::BDiagPattern));
  // No line: crossed out, neither filled nor hollow, nor the hatch of a run
  // before its first report.
  fill(lost, QBrush(pal::kLost, Qt::DiagCrossPattern));
  fill(on, pal::kOn);
  fill(mixed, pal::kMixed);
  fill(off, pal::kOff);

  // Start and stop marks of the device's memory.
  for (const timeline::Mark& m : states_.Marks()) {
    const int x = XOf(static_cast<double>(m.at));
    if (x < plot.left() || x > plot.right()) continue;
    const bool start = m.kind == timeline::MarkKind::kStart;
    const QColor colour = start ? pal::kStartMark : pal::kStopMark;
    // Start and stop differ in line style and in the direction of the triangle as well as in
    // colour, so they can be told apart without it.
    p.setPen(QPen(colour, 1, start ? Qt::DashLine : Qt::DotLine));
    p.drawLine(x, plot.top(), x, plot.bottom());
    QPainterPath tri;
    const int y = plot.bottom() + 2;
    if (start) {
      tri.moveTo(x, y);
      tri.lineTo(x - 5, y + 8);
      tri.lineTo(x + 5, y + 8);
    } else {
      tri.moveTo(x - 5, y);
      tri.lineTo(x + 5, y);
      tri.lineTo(x, y + 8);
    }
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(tri);
  }

  DrawAxis(p);

  // Drawn last, over the empty lanes, and only when the model has no extent at all.
  if (!states_.Extent(now) && emptyText_) {
    p.setPen(pal::kText);
    p.drawText(plot, Qt::AlignCenter, FromUtf8((*emptyText_)[language_]));
  }
}

double TimelineView::TickStep() const {
  for (double s : kSteps) {
    // The smallest step whose ticks stand at least 90 pixels apart: at one second per pixel, 60 is
    // too close and 120 is taken. If none is wide enough, the largest step is used.
    if (s / perPixel_ >= 90) return s;
  }
  return kSteps[std::size(kSteps) - 1];
}

void TimelineView::DrawGrid(QPainter& p) const {
  const QRect plot = PlotRect();
  const double step = TickStep();
  if (To() - from_ > 1e12) return;
  p.setPen(pal::kGrid);
  // Ticks are multiples of the step, not offsets from the left edge, so they stay on round times
  // while the view scrolls: from 125 with a step of 60, the first is 180.
  for (double t = std::ceil(from_ / step) * step; t <= To(); t += step) {
    const int x = XOf(t);
    p.drawLine(x, plot.top(), x, plot.bottom());
  }
}

void TimelineView::DrawAxis(QPainter& p) const {
  const QRect plot = PlotRect();
  const int axisY = plot.bottom() + 1;
  p.setPen(pal::kText);
  p.drawLine(plot.left(), axisY, plot.right(), axisY);
  const double step = TickStep();
  const QFontMetrics fm = p.fontMetrics();
  const double to = To();
  if (to - from_ < 1e12) {
    // The same start and step as in DrawGrid, so each tick mark meets its grid line.
    for (double t = std::ceil(from_ / step) * step; t <= to; t += step) {
      const int x = XOf(t);
      p.drawLine(x, axisY, x, axisY + 4);
      // Every step is a whole number of seconds, so the cast loses nothing. The label shows
      // seconds only for steps under a minute, as they would read zero otherwise.
      const timeline::CivilTime c = timeline::CivilOf(static_cast<Seconds>(t));
      // A tick at midnight names the day.
      const QString label =
          step >= 86400 || (c.hour == 0 && c.minute == 0 && c.second == 0)
              ? DateOf(c)
              : ClockOf(c, step < 60);
      const int w = fm.horizontalAdvance(label);
      // A label is centred on its tick and may reach 20 pixels into the name column, but is left
      // out rather than cut at the widget's right edge. The tick itself stays.
      if (x - w / 2 >= plot.left() - 20 && x + w / 2 <= width()) {
        p.drawText(x - w / 2, axisY + 6 + fm.ascent(), label);
      }
    }
  }
  // The view's name and the span shown, in full; the legend below.
  const int spanBaseline = axisY + 8 + fm.ascent() + fm.height();
  p.drawText(plot.left(), spanBaseline, Title());
  DrawLegend(p, spanBaseline + fm.height() + 3);
}

void TimelineView::DrawLegend(QPainter& p, int baseline) const {
  const QFontMetrics fm = p.fontMetrics();
  const int h = std::max(8, fm.ascent() - 1);
  const int w = 18;
  const int gap = 12;
  auto textOf = [this](LegendItem item) {
    switch (item) {
      case LegendItem::kOn:
        return Bare(FromUtf8(i18n::StateWord[language_].on));
      case LegendItem::kOff:
        return Bare(FromUtf8(i18n::StateWord[language_].off));
      case LegendItem::kUnknown:
        return FromUtf8(i18n::NoReportText[language_]);
      case LegendItem::kLost:
        return FromUtf8(i18n::LineLostText[language_]);
      case LegendItem::kGap:
        return GapText();
      case LegendItem::kMixed:
        return FromUtf8(i18n::LegendMixed[language_]);
      case LegendItem::kStart:
        return FromUtf8(i18n::LegendStartMark[language_]);
      case LegendItem::kStop:
        return FromUtf8(i18n::LegendStopMark[language_]);
    }
    return QString();
  };
  // The row is measured before it is drawn, to choose where it starts. Both loops must add the
  // same width per item, so the texts in the switch below have to match those of textOf.
  int total = 0;
  for (const LegendItem item : legend_) {
    total += w + 5 + fm.horizontalAdvance(textOf(item)) + gap;
  }
  // Under the lanes; where that is too narrow, from the window's left edge.
  int x = PlotRect().left();
  if (x + total > width()) x = 4;
  for (const LegendItem item : legend_) {
    const QRect swatch(x, baseline - h, w, h);
    QString text;
    // Each swatch sets its own pen and brush; saving and restoring keeps them from reaching the
    // text or the next item.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    switch (item) {
      case LegendItem::kOn:
        p.fillRect(swatch, pal::kOn);
        text = Bare(FromUtf8(i18n::StateWord[language_].on));
        break;
      case LegendItem::kOff:
        p.setPen(QPen(pal::kOff, 2));
        // A pen two pixels wide is centred on its path, so the rectangle is drawn one pixel
        // further in to keep the outline inside the swatch.
        p.drawRect(swatch.adjusted(1, 1, -1, -1));
        text = Bare(FromUtf8(i18n::StateWord[language_].off));
        break;
      case LegendItem::kUnknown:
        p.fillRect(swatch, QBrush(pal::kNeutral, Qt::BDiagPattern));
        text = FromUtf8(i18n::NoReportText[language_]);
        break;
      case LegendItem::kLost:
        p.fillRect(swatch, QBrush(pal::kLost, Qt::DiagCrossPattern));
        text = FromUtf8(i18n::LineLostText[language_]);
        break;
      case LegendItem::kGap:
        p.setPen(pal::kGrid);
        // With a thin pen, drawRect reaches one pixel past the rectangle's width and height, which
        // is taken off here.
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        text = GapText();
        break;
      case LegendItem::kMixed:
        p.fillRect(swatch, pal::kMixed);
        text = FromUtf8(i18n::LegendMixed[language_]);
        break;
      case LegendItem::kStart:
      case LegendItem::kStop: {
        const bool start = item == LegendItem::kStart;
        QPainterPath tri;
        const int cx = swatch.center().x();
        if (start) {
          tri.moveTo(cx, swatch.top());
          tri.lineTo(cx - 5, swatch.bottom());
          tri.lineTo(cx + 5, swatch.bottom());
        } else {
          tri.moveTo(cx - 5, swatch.top());
          tri.lineTo(cx + 5, swatch.top());
          tri.lineTo(cx, swatch.bottom());
        }
        tri.closeSubpath();
        p.setBrush(start ? pal::kStartMark : pal::kStopMark);
        p.drawPath(tri);
        text = FromUtf8(start ? i18n::LegendStartMark[language_]
                              : i18n::LegendStopMark[language_]);
        break;
      }
    }
    p.restore();
    p.setPen(pal::kText);
    p.drawText(x + w + 5, baseline, text);
    x += w + 5 + fm.horizontalAdvance(text) + gap;
  }
}
