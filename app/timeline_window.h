// The timeline window: the run's states over time and the last memory
// dump's cells, one tab each, and a picture of what it shows saved as PNG
// and SVG into the log folder.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/error_display.h"
#include "app/platform_text.h"
#include "timeline/dump_timeline.h"
#include "timeline/run_timeline.h"
#include "widgets/timeline_view.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

class TimelineWindow : public QWidget {
  Q_OBJECT

 public:
  TimelineWindow(const timeline::RunTimeline& run,
                 const timeline::DumpTimeline& dump, TimelineView::Names names,
                 std::function<ClockText()> clock,
                 std::filesystem::path logDirectory, ErrorDisplay showError,
                 QWidget* parent);

  void SetLanguage(i18n::Language language);
  void RunChanged();
  void DumpChanged();

  TimelineView* RunView() const { return runView_; }
  TimelineView* DumpView() const { return dumpView_; }
  TimelineView* CurrentView() const;
  void ShowDumpTab(bool dump);

  // Writes the picture of the view shown, at its size, as a PNG and an SVG
  // of one name like the log files' (never replacing a file), titled with
  // the tab and the span; returns both paths.
  std::pair<std::filesystem::path, std::filesystem::path> SavePictures();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void UpdateDumpCounts();

  const timeline::DumpTimeline& dump_;
  std::function<ClockText()> clock_;
  std::filesystem::path logDirectory_;
  ErrorDisplay showError_;
  i18n::Language language_ = i18n::lgLatvian;
  QTabWidget* tabs_;
  TimelineView* runView_;
  TimelineView* dumpView_;
  QCheckBox* follow_;
  QPushButton* save_;
  QLabel* pointer_;
  QLabel* status_;
  QTimer* present_;  // the present moves on between reports
  bool placed_ = false;
};
