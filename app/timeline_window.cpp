/*
 * Shows the run and the dump as two tabs of timeline views and saves the one in front as pictures.
 * The views draw from models owned elsewhere; RunChanged and DumpChanged tell them of new data,
 * and a timer refreshes the run view while the window is visible. Saving draws the image in
 * memory, reserves one free name for all extensions by creating the files, then fills them.
 * Failures on that path are thrown, and the save button passes them to showError_. The status
 * label is shared by the dump's counts and the note of the last save.
 */
#include "app/timeline_window.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/error_display.h"
#include "app/timeline_svg.h"
#include "app/window_placement.h"
#include "i18n/format.h"
#include "i18n/timeline_texts.h"
#include "logstore/save_log_file.h"
#include "station/qt_text.h"

namespace {

// The log file's name for this clock reading with another extension.
std::string PictureName(const ClockText& clock, int copy,
                        std::string_view extension) {
  std::string name = logstore::LogFileName(clock.date, clock.moment, copy);
  // Only the three letters go and the dot stays, so a name ending in ".txt" ends in ".png" after
  // the append. This relies on LogFileName ending in a three-letter extension.
  name.resize(name.size() - 3);  // "txt"
  name += extension;
  return name;
}

// Creates `file` new, never an old one written over; false when the name
// is taken.
bool CreateNew(QFile& file, const std::filesystem::path& path) {
  file.setFileName(QString::fromStdString(path.string()));
  // NewOnly makes the check and the creation one step, so a file that appears in between is not
  // overwritten.
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
  // The open failed though nothing has this name, as in a folder that can't be written. Another
  // name would not help, so this throws instead of returning false and letting the search go on.
  if (!file.exists()) {
    throw std::runtime_error(file.fileName().toStdString() + ": " +
                             file.errorString().toStdString());
  }
  return false;
}

// Creates the first name of the series that is free for every extension,
// so that the pictures of one save share their name.
std::vector<std::filesystem::path> CreatePictures(
    const std::filesystem::path& folder, const ClockText& clock,
    const std::vector<std::string_view>& extensions,
    std::vector<QFile*> files) {
  // The files match the extensions by index. With the PNG name free and the SVG name taken for
  // copy 1, paths holds one entry, that new PNG is removed, and copy 2 is tried for both.
  for (int copy = 1; copy < 10000; ++copy) {
    std::vector<std::filesystem::path> paths;
    try {
      for (std::size_t i = 0; i < extensions.size(); ++i) {
        const std::filesystem::path path =
            folder / PictureName(clock, copy, extensions[i]);
        if (!CreateNew(*files[i], path)) break;
        paths.push_back(path);
      }
    } catch (...) {
      // Only the files counted in paths were created here. The one that stopped the loop may be
      // somebody's older picture and must not be removed.
      for (std::size_t i = 0; i < paths.size(); ++i) files[i]->remove();
      throw;
    }
    // The files are returned still open, ready for the caller to write.
    if (paths.size() == extensions.size()) return paths;
    // Taken for one of them: the others made for this name go again.
    for (std::size_t i = 0; i < paths.size(); ++i) files[i]->remove();
  }
  throw std::runtime_error(folder.string() + ": no free file name");
}

}  // namespace

TimelineWindow::TimelineWindow(const timeline::RunTimeline& run,
                               const timeline::DumpTimeline& dump,
                               TimelineView::Names names,
                               std::function<ClockText()> clock,
                               std::filesystem::path logDirectory,
                               ErrorDisplay showError, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dump_(dump),
      clock_(std::move(clock)),
      logDirectory_(std::move(logDirectory)),
      showError_(std::move(showError)) {
  setObjectName(QStringLiteral("TimelineWindow"));
  // Reads the clock at each call, so the views get the present and not the moment of construction.
  auto now = [this] { return timeline::SecondsOf(clock_().moment); };
  runView_ = new TimelineView(run, names, now);
  runView_->setObjectName(QStringLiteral("RunTimelineView"));
  runView_->SetTexts(&i18n::NoRunText, nullptr);
  runView_->SetName(&i18n::TimelineRunTab);
  using Legend = TimelineView::LegendItem;
  runView_->SetLegend({Legend::kOn, Legend::kOff, Legend::kUnknown,
                       Legend::kLost, Legend::kGap, Legend::kMixed});
  runView_->SetFollowable(true);
  runView_->SetFollowing(true);
  dumpView_ = new TimelineView(dump, names, now);
  dumpView_->setObjectName(QStringLiteral("DumpTimelineView"));
  dumpView_->SetTexts(&i18n::ControlStoppedText, &i18n::NoDumpText);
  dumpView_->SetName(&i18n::TimelineDumpTab);
  dumpView_->SetLegend({Legend::kOn, Legend::kOff, Legend::kGap, Legend::kMixed,
                        Legend::kStart, Legend::kStop});

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("TimelineTabs"));
  tabs_->addTab(runView_, QString());
  tabs_->addTab(dumpView_, QString());
  follow_ = new QCheckBox(this);
  follow_->setObjectName(QStringLiteral("TimelineFollow"));
  // Matches SetFollowing(true) above; the two are connected only further down, so they must start
  // out equal.
  follow_->setChecked(true);
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("TimelineSave"));
  pointer_ = new QLabel(this);
  pointer_->setObjectName(QStringLiteral("TimelinePointer"));
  pointer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("TimelineStatus"));

  auto* bar = new QHBoxLayout;
  bar->addWidget(follow_);
  bar->addWidget(status_, 1);
  bar->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(tabs_, 1);
  layout->addWidget(pointer_);

  connect(follow_, &QCheckBox::toggled, runView_, &TimelineView::SetFollowing);
  // The box and the view set each other. This ends after one round, because a check box emits
  // toggled only when its state really changes.
  connect(runView_, &TimelineView::FollowingChanged, follow_,
          &QCheckBox::setChecked);
  // Following applies to the run tab alone, and the pointer text belonged to the view just left.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    follow_->setEnabled(index == 0);
    pointer_->clear();
  });
  for (TimelineView* view : {runView_, dumpView_}) {
    connect(view, &TimelineView::PointerText, pointer_, &QLabel::setText);
  }
  connect(save_, &QPushButton::clicked, this, [this] {
    RunGuarded(showError_, [&] {
      const auto [png, svg] = SavePictures();
      // This note stays until the dump or the language changes, as both rewrite the label. Without
      // an SVG only the PNG's name is given.
      status_->setText(FromUtf8(i18n::FormatText(
          i18n::TimelineSavedFormat[language_],
          {png.filename().string() +
           (svg.empty() ? "" : ", " + svg.filename().string())})));
    });
  });

  present_ = new QTimer(this);
  // Only sets the pace; showEvent starts the timer and hideEvent stops it, so a hidden window does
  // no work each second.
  present_->setInterval(1000);
  connect(present_, &QTimer::timeout, runView_, &TimelineView::ModelChanged);

  resize(960, 520);
  // Gives the tabs, which were added without text, their captions; all widgets must exist by now.
  SetLanguage(language_);
}

TimelineView* TimelineWindow::CurrentView() const {
  // Any index but 1, even -1 for no tab, gives the run view.
  return tabs_->currentIndex() == 1 ? dumpView_ : runView_;
}

void TimelineWindow::ShowDumpTab(bool dump) {
  tabs_->setCurrentIndex(dump ? 1 : 0);
}

void TimelineWindow::SetLanguage(i18n::Language language) {
  language_ = language;
  setWindowTitle(FromUtf8(i18n::TimelineWindowTitle[language]));
  tabs_->setTabText(0, FromUtf8(i18n::TimelineRunTab[language]));
  tabs_->setTabText(1, FromUtf8(i18n::TimelineDumpTab[language]));
  follow_->setText(FromUtf8(i18n::TimelineFollow[language]));
  save_->setText(FromUtf8(i18n::TimelineSave[language]));
  runView_->SetLanguage(language);
  dumpView_->SetLanguage(language);
  UpdateDumpCounts();
}

void TimelineWindow::RunChanged() { runView_->ModelChanged(); }

void TimelineWindow::DumpChanged() {
  dumpView_->FitAll();
  UpdateDumpCounts();
}

// Without a dump the label is emptied, which also removes a note of a save.
void TimelineWindow::UpdateDumpCounts() {
  if (!dump_.HasDump()) return status_->clear();
  status_->setText(FromUtf8(i18n::FormatText(
      i18n::DumpCellCountFormat[language_],
      {std::to_string(dump_.Cells().size()), std::to_string(dump_.EmptyCells()),
       std::to_string(dump_.UndatedCells())})));
}

void TimelineWindow::showEvent(QShowEvent* event) {
  // Places the window over its parent's top-level window at the first show only; later shows leave
  // it where the user moved it.
  if (!placed_ && parentWidget()) {
    placed_ = true;
    PlaceOver(*this, *parentWidget()->window());
  }
  present_->start();
  // Catches up at once with the time that passed while hidden, instead of after the timer's first
  // second.
  runView_->ModelChanged();
  QWidget::showEvent(event);
}

void TimelineWindow::hideEvent(QHideEvent* event) {
  present_->stop();
  QWidget::hideEvent(event);
}

std::pair<std::filesystem::path, std::filesystem::path>
TimelineWindow::SavePictures() {
  const TimelineView* view = CurrentView();
  const ClockText now = clock_();  // one reading names both files
  // As a log save does: the log folder itself, never the folders above it
  // (a drive that is not there is not made on another one).
  std::error_code error;
  // A folder that already exists is no error here; a missing parent folder is.
  std::filesystem::create_directory(logDirectory_, error);
  if (error) {
    throw std::runtime_error(logDirectory_.string() + ": " + error.message());
  }

  // The picture says what it shows: the tab and the span.
  const QString title = view->Title();
  // Drawn before any file is created, so an exception up to this point leaves no empty picture
  // behind.
  QImage image(view->size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is changed and saved.
    QPainter p(&image);
    view->Render(p);
  }
  image.setText(QStringLiteral("Title"), title);

  QFile pngFile;
  QFile svgFile;
  const bool svgToo = TimelineSvgAvailable();
  std::vector<std::string_view> extensions{"png"};
  // PNG comes first and SVG second; paths[0] and paths[1] below rely on this order.
  if (svgToo) extensions.push_back("svg");
  // Both files are passed even without SVG; the second then stays unopened, as only one extension
  // is looped over.
  const std::vector<std::filesystem::path> paths =
      CreatePictures(logDirectory_, now, extensions, {&pngFile, &svgFile});
  const std::filesystem::path& png = paths[0];
  if (!image.save(&pngFile, "PNG")) {
    throw std::runtime_error(png.string() + ": " +
                             pngFile.errorString().toStdString());
  }
  pngFile.close();

  // An empty second path tells the caller that no SVG was written.
  if (!svgToo) return {png, {}};
  const std::filesystem::path& svg = paths[1];
  WriteTimelineSvg(svgFile, *view, title);
  // Closing writes out what is still buffered, so the error is read only afterwards: a full disk
  // may show up no earlier than here.
  svgFile.close();
  if (svgFile.error() != QFileDevice::NoError) {
    throw std::runtime_error(svg.string() + ": " +
                             svgFile.errorString().toStdString());
  }
  return {png, svg};
}
