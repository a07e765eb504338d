// Draws the inputs' states over time as sixteen lanes, one band per state,
// from a model of the timeline module; zooms and scrolls with the wheel and
// by dragging, and tells the time and the states under the pointer. Drawing
// goes per pixel column, so its cost does not grow with the reports.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "i18n/texts.h"
#include "timeline/states_over_time.h"

class TimelineView : public QWidget {
  Q_OBJECT

 public:
  using Names = std::function<QString(int input)>;  // read at drawing time
  using Now = std::function<timeline::Seconds()>;

  TimelineView(const timeline::StatesOverTime& states, Names names, Now now,
               QWidget* parent = nullptr);

  void SetLanguage(i18n::Language language);
  // What a gap means in this view, and the text while there is nothing.
  void SetTexts(const i18n::PerLanguage<i18n::Text>* gapText,
                const i18n::PerLanguage<i18n::Text>* emptyText);
  // The view's name (its tab's), which heads the span under the axis and
  // the title of its pictures.
  void SetName(const i18n::PerLanguage<i18n::Text>* name) { name_ = name; }
  // What the legend under the axis explains, in its order.
  enum class LegendItem {
    kOn,
    kOff,
    kUnknown,
    kLost,
    kGap,
    kMixed,
    kStart,
    kStop
  };
  void SetLegend(std::vector<LegendItem> items);

  // The view's name and the span shown: "Monitoring: <from> — <to>".
  QString Title() const;

  // The span shown, in seconds.
  double From() const { return from_; }
  double To() const { return from_ + perPixel_ * PlotRect().width(); }
  void ShowSpan(double from, double to);
  // The whole picture in view (at the next drawing when it is still
  // changing).
  void FitAll();

  // A view that follows keeps the present at its right edge; a run younger
  // than the usual span fills the view until it outgrows it.
  void SetFollowable(bool followable) { followable_ = followable; }
  bool Following() const { return following_; }
  void SetFollowing(bool following);
  // The model changed: follow the present, redraw.
  void ModelChanged();

  // Geometry, for the pictures and their readers.
  QRect PlotRect() const;
  // The band of a lane: state 1 fills it, state 0 draws its outline.
  QRect BandRect(int lane) const;
  int XOf(double moment) const;
  double TimeAt(int x) const;

  // Draws the picture as shown, without the pointer's line.
  void Render(QPainter& p) const;
  // The time and the states at a point of the view, in words: the lane
  // under the pointer, then which inputs are in which state; empty outside
  // the lanes.
  QString TextAt(QPoint point) const;

 signals:
  void PointerText(const QString& text);
  void FollowingChanged(bool following);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Zoom(double factor, double anchor);
  void Scroll(double seconds);
  void AfterUserMove();
  void EnsureFitted() const;
  int LanePitch() const;
  double TickStep() const;
  void DrawGrid(QPainter& p) const;
  void DrawAxis(QPainter& p) const;
  void DrawLegend(QPainter& p, int baseline) const;
  void FitYoung(double first, double last) const;
  void PresentAtRightEdge(double present) const;
  QString GapText() const;

  const timeline::StatesOverTime& states_;
  Names names_;
  Now now_;
  i18n::Language language_ = i18n::lgLatvian;
  const i18n::PerLanguage<i18n::Text>* gapText_ = nullptr;
  const i18n::PerLanguage<i18n::Text>* emptyText_ = nullptr;
  const i18n::PerLanguage<i18n::Text>* name_ = nullptr;
  std::vector<LegendItem> legend_;
  mutable double from_ = 0;
  mutable double perPixel_ = 1;  // seconds per pixel column
  mutable bool fitPending_ = true;
  mutable bool young_ = false;  // the run fills the view while it is young
  bool followable_ = false;
  bool following_ = false;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  int dragX_ = 0;
  double dragFrom_ = 0;
  double dragPerPixel_ = 1;
  int pointerX_ = -1;
  mutable std::vector<timeline::ColumnSummary> columns_;
};
