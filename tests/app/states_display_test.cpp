// The lamps and the timeline window on a real window: states after reports,
// the saved pictures read back from their files.
#include "app/states_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "app/timeline_window.h"
#include "app/window_placement.h"
#include "comm32/tcomm32.h"
#include "i18n/format.h"
#include "i18n/timeline_texts.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "widgets/input_lamps.h"
#include "widgets/timeline_palette.h"

namespace fs = std::filesystem;
namespace pal = timeline_palette;
using timeline::Seconds;

namespace {

QString Q8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A clock at a moment the test moves.
ClockText ClockAt(Seconds at) {
  const timeline::CivilTime c = timeline::CivilOf(at);
  ClockText text;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", c.day, c.month, c.year);
  text.date = buf;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  text.time = buf;
  text.moment.tm_year = c.year - 1900;
  text.moment.tm_mon = c.month - 1;
  text.moment.tm_mday = c.day;
  text.moment.tm_hour = c.hour;
  text.moment.tm_min = c.minute;
  text.moment.tm_sec = c.second;
  return text;
}

const Seconds kT0 = timeline::SecondsOf(2026, 12, 31, 8, 0, 0);

class StatesDisplayTest : public ::testing::Test {
 protected:
  StatesDisplayTest() {
    WindowOptions options;
    options.logDirectory = logs_;
    options.showError = [this](const QString& m) {
      errors_.push_back(m.toStdString());
    };
    options.clock = [this] { return ClockAt(now_); };
    form_ = std::make_unique<TForm1>(options);
  }
  ~StatesDisplayTest() override { form_.reset(); }

  void Receive(std::vector<std::uint8_t> chunk) {
    form_->Comm321ReceiveData(chunk.data(), chunk.size());
  }
  InputLamp* Lamp(int input) const {
    return form_->findChild<InputLamp*>(QStringLiteral("Lamp%1").arg(input));
  }
  TimelineWindow* OpenTimeline() {
    form_->States()->Button()->click();
    TimelineWindow* w = form_->findChild<TimelineWindow*>("TimelineWindow");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }
  // The lane's look at a moment, read from the picture's pixels.
  static char LookAt(const QImage& image, const TimelineView& view, int lane,
                     Seconds at) {
    const int x = view.XOf(static_cast<double>(at) + 0.5);
    const QRect band = view.BandRect(lane);
    const QColor middle = image.pixelColor(x, band.center().y());
    const QColor edge = image.pixelColor(x, band.top());
    if (middle == pal::kOn) return '1';
    if (middle == pal::kMixed) return '*';
    if (edge == pal::kOff) return '0';
    return '.';  // no run, or a run before its first report
  }

  TempFolder temp_;
  fs::path logs_ = temp_.path() / "kelmira";
  Seconds now_ = kT0;
  std::vector<std::string> errors_;
  std::unique_ptr<TForm1> form_;
};

// --- Lamps -------------------------------------------------------------------

TEST_F(StatesDisplayTest, LampsShowTheLastReportWithTheStateWord) {
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  for (int i = 1; i <= 16; ++i) {
    ASSERT_NE(Lamp(i), nullptr);
    EXPECT_EQ(Lamp(i)->State(), -1);
    EXPECT_EQ(Lamp(i)->toolTip(), Q8(i18n::NoReportText[i18n::lgLatvian]));
    // Beside its name field, in the free column before the settings frame.
    const QRect field = form_->RelayEdits[i - 1]->geometry();
    const QRect lamp = Lamp(i)->geometry();
    EXPECT_GT(lamp.left(), field.right());
    EXPECT_LT(lamp.right(), form_->GroupBox1->geometry().left());
    EXPECT_GE(lamp.top(), field.top());
    EXPECT_LE(lamp.bottom(), field.bottom());
    EXPECT_TRUE(Lamp(i)->isVisible());
  }
  // Inputs 1..4 and 16 in state 0, the others in state 1.
  Receive({'1', 0x0f, 0x80});
  const struct {
    QRadioButton* button;
    i18n::Language language;
  } languages[] = {{form_->RadioButton1, i18n::lgLatvian},
                   {form_->RadioButton2, i18n::lgRussian},
                   {form_->RadioButton3, i18n::lgEnglish}};
  for (const auto& l : languages) {
    l.button->click();
    for (int i = 1; i <= 16; ++i) {
      const int state = (i <= 4 || i == 16) ? 0 : 1;
      EXPECT_EQ(Lamp(i)->State(), state) << "input " << i;
      const i18n::StateWords& w = i18n::StateWord[l.language];
      EXPECT_EQ(Lamp(i)->toolTip(), Q8(state ? w.on : w.off));
      EXPECT_EQ(Lamp(i)->accessibleName(), Lamp(i)->toolTip());
    }
  }
  // Filled and hollow are told apart by shape: the lamp's middle pixel.
  const QImage on = Lamp(5)->grab().toImage();
  const QImage off = Lamp(1)->grab().toImage();
  const QPoint middle(on.width() / 2, on.height() / 2);
  EXPECT_EQ(on.pixelColor(middle), pal::kOn);
  EXPECT_NE(off.pixelColor(middle), pal::kOff);
  EXPECT_NE(off.pixelColor(middle), pal::kOn);
}

TEST_F(StatesDisplayTest, LampsAreNeutralAtStartComAndAfterStopCom) {
  PtyPair pty;
  form_->Edit9->setText(QString::fromStdString(pty.SlavePath()));
  form_->show();
  Receive({'1', 0, 0});  // before the run: a report of an earlier run
  EXPECT_EQ(Lamp(1)->State(), 1);
  form_->Button1->click();
  ASSERT_TRUE(form_->Station().Comm()->IsOpen());
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(Lamp(i)->State(), -1);
  pty.Write(std::vector<std::uint8_t>{'0', 0x01, 0x00});
  QTRY_COMPARE(Lamp(1)->State(), 0);
  EXPECT_EQ(Lamp(2)->State(), 1);
  form_->Button2->click();
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(Lamp(i)->State(), -1);
    EXPECT_EQ(Lamp(i)->toolTip(), Q8(i18n::NoReportText[i18n::lgLatvian]));
  }
  EXPECT_TRUE(errors_.empty());
}

// --- The timeline window -----------------------------------------------------

TEST_F(StatesDisplayTest, ButtonAndWindowFollowTheLanguage) {
  TimelineWindow* w = OpenTimeline();
  auto* tabs = w->findChild<QTabWidget*>("TimelineTabs");
  const struct {
    QRadioButton* button;
    i18n::Language language;
  } languages[] = {{form_->RadioButton3, i18n::lgEnglish},
                   {form_->RadioButton2, i18n::lgRussian},
                   {form_->RadioButton1, i18n::lgLatvian}};
  for (const auto& l : languages) {
    l.button->click();
    EXPECT_EQ(form_->States()->Button()->text(),
              Q8(i18n::TimelineButtonCaption[l.language]));
    EXPECT_EQ(w->windowTitle(), Q8(i18n::TimelineWindowTitle[l.language]));
    EXPECT_EQ(tabs->tabText(0), Q8(i18n::TimelineRunTab[l.language]));
    EXPECT_EQ(tabs->tabText(1), Q8(i18n::TimelineDumpTab[l.language]));
    EXPECT_EQ(w->findChild<QPushButton*>("TimelineSave")->text(),
              Q8(i18n::TimelineSave[l.language]));
  }
}

TEST_F(StatesDisplayTest, SavedPngHasTheSizeShownAndTheLanesStates) {
  TimelineWindow* w = OpenTimeline();
  w->resize(900, 500);
  // 08:00:00 a run starts; reports at :10, :20 (input 1 drops), :30.
  form_->States()->RunStarted();
  const struct {
    Seconds at;
    std::uint8_t low, high;
  } reports[] = {{10, 0x00, 0x00}, {20, 0x01, 0x00}, {30, 0x00, 0x80}};
  for (const auto& r : reports) {
    now_ = kT0 + r.at;
    Receive({'1', r.low, r.high});
  }
  now_ = kT0 + 40;
  form_->States()->RunStopped();
  now_ = kT0 + 50;
  TimelineView* view = w->RunView();
  QTRY_VERIFY(view->isVisible());
  view->ShowSpan(static_cast<double>(kT0 - 10), static_cast<double>(kT0 + 60));

  const auto [png, svg] = w->SavePictures();
  EXPECT_EQ(png.parent_path(), logs_);
  EXPECT_EQ(png.filename(), "31.12.2026.08.00.50.png");
  EXPECT_EQ(svg.filename(), "31.12.2026.08.00.50.svg");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string())));
  EXPECT_EQ(image.size(), view->size());
  // Lanes 1, 2 and 16 at chosen moments: before the run, before the first
  // report, through the changes, after Stop COM.
  const struct {
    Seconds at;
    const char* lanes;  // inputs 1, 2, 16
  } expected[] = {{-5, "..."}, {5, "..."},  {12, "111"}, {25, "011"},
                  {35, "110"}, {45, "..."}, {55, "..."}};
  for (const auto& e : expected) {
    const std::string got{LookAt(image, *view, 0, kT0 + e.at),
                          LookAt(image, *view, 1, kT0 + e.at),
                          LookAt(image, *view, 15, kT0 + e.at)};
    EXPECT_EQ(got, e.lanes) << "at +" << e.at << " s";
  }
  // Before the first report the band is hatched, not empty.
  const QRect band = view->BandRect(0);
  bool hatched = false;
  for (int x = view->XOf(kT0 + 1); x < view->XOf(kT0 + 9); ++x) {
    hatched =
        hatched || image.pixelColor(x, band.center().y()) == pal::kNeutral;
  }
  EXPECT_TRUE(hatched);
  EXPECT_TRUE(errors_.empty());
}

// The two pictures of one save share their name: a name taken for either
// is skipped for both, and nothing is left behind under a skipped name.
TEST_F(StatesDisplayTest, SavingNeverReplacesAFile) {
  TimelineWindow* w = OpenTimeline();
  Receive({'1', 0, 0});
  fs::create_directories(logs_);
  std::ofstream(logs_ / "31.12.2026.08.00.00.png") << "keep";
  std::ofstream(logs_ / "31.12.2026.08.00.00-3.svg") << "keep";
  const auto first = w->SavePictures();
  const auto second = w->SavePictures();
  EXPECT_EQ(first.first.filename(), "31.12.2026.08.00.00-2.png");
  EXPECT_EQ(first.second.filename(), "31.12.2026.08.00.00-2.svg");
  EXPECT_EQ(second.first.filename(), "31.12.2026.08.00.00-4.png");
  EXPECT_EQ(second.second.filename(), "31.12.2026.08.00.00-4.svg");
  EXPECT_FALSE(fs::exists(logs_ / "31.12.2026.08.00.00.svg"));
  EXPECT_FALSE(fs::exists(logs_ / "31.12.2026.08.00.00-3.png"));
  std::ifstream kept(logs_ / "31.12.2026.08.00.00.png");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  // The button does the same and says what it wrote.
  w->findChild<QPushButton*>("TimelineSave")->click();
  EXPECT_TRUE(fs::exists(logs_ / "31.12.2026.08.00.00-5.png"));
  EXPECT_TRUE(w->findChild<QLabel*>("TimelineStatus")
                  ->text()
                  .contains("31.12.2026.08.00.00-5.png"));
  EXPECT_TRUE(errors_.empty());
}

// Like a log save, the pictures make the log folder itself when it is
// missing, never the folders above it: a folder on a drive that is not there
// gives an error box, and nothing is written elsewhere.
TEST_F(StatesDisplayTest, SavingMakesTheLogFolderButNoFolderAboveIt) {
  const fs::path drive = temp_.path() / "drive";
  WindowOptions options;
  options.logDirectory = drive / "kelmira";
  options.showError = [this](const QString& m) {
    errors_.push_back(m.toStdString());
  };
  options.clock = [this] { return ClockAt(now_); };
  TForm1 form(options);
  form.States()->Button()->click();
  auto* w = form.findChild<TimelineWindow*>("TimelineWindow");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->findChild<QPushButton*>("TimelineSave")->click();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("kelmira"), std::string::npos) << errors_[0];
  EXPECT_FALSE(fs::exists(drive));

  fs::create_directory(drive);
  const auto [png, svg] = w->SavePictures();
  EXPECT_EQ(png.parent_path(), drive / "kelmira");
  EXPECT_TRUE(fs::is_regular_file(png));
  EXPECT_TRUE(fs::is_regular_file(svg));
  EXPECT_EQ(errors_.size(), 1u);
}

// Before anything is there to show, both views show the last minutes up to
// the present, not the start of the clock's epoch; the first run is still
// fitted into view when it comes.
TEST_F(StatesDisplayTest, EmptyViewsShowThePresent) {
  TimelineWindow* w = OpenTimeline();
  for (TimelineView* view : {w->RunView(), w->DumpView()}) {
    const QRect plot = view->PlotRect();
    EXPECT_NEAR(view->TimeAt(plot.right()), static_cast<double>(kT0), 60.0);
    EXPECT_LT(view->TimeAt(plot.left()), static_cast<double>(kT0));
  }
  now_ = kT0 + 3600;
  form_->States()->RunStarted();
  Receive({'1', 0, 0});
  TimelineView* run = w->RunView();
  const int x = run->XOf(static_cast<double>(kT0 + 3600));
  EXPECT_GE(x, run->PlotRect().left());
  EXPECT_LE(x, run->PlotRect().right());
}

TEST_F(StatesDisplayTest, SvgIsWellFormedAndNamesTheRelaysAsTheyAreNow) {
  TimelineWindow* w = OpenTimeline();
  Receive({'1', 0x55, 0xaa});
  now_ += 30;
  Receive({'1', 0xaa, 0x55});
  form_->RelayEdits[6]->setText(QStringLiteral("Vārti <7> & \"B\""));
  const auto [png, svg] = w->SavePictures();
  QFile file(QString::fromStdString(svg.string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString text;
  int rects = 0;
  bool svgRoot = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QStringLiteral("svg")) {
      svgRoot = true;
    }
    if (xml.isStartElement() && xml.name() == QStringLiteral("rect")) ++rects;
    if (xml.isCharacters()) text += xml.text();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(svgRoot);
  EXPECT_GT(rects, 0);
  for (int i = 0; i < 16; ++i) {
    const QString name = form_->RelayEdits[i]->text();
    EXPECT_TRUE(text.contains(name)) << name.toStdString();
  }
  EXPECT_FALSE(text.contains(QStringLiteral("COS")));  // the old name of 7
}

TEST_F(StatesDisplayTest, DumpTabShowsTheLastDumpsCellsOnTheirDates) {
  TimelineWindow* w = OpenTimeline();
  // 17 April 2009: 09:00 all in state 1, 10:00 with the start mark input 1
  // in state 0, an empty cell, a cell of year 255, 11:00 with the stop mark.
  Receive({'3', 9,  4, 17, 9,    0,    0,  0x00, 0x00, 0,  9, 34,
           17,  10, 0, 0,  0x01, 0x00, 0,  9,    255,  17, 9, 30,
           0,   0,  0, 0,  255,  4,    17, 9,    45,   0,  0, 0,
           0,   9,  4, 57, 11,   0,    0,  0x00, 0x00});
  w->ShowDumpTab(true);
  TimelineView* view = w->DumpView();
  auto* status = w->findChild<QLabel*>("TimelineStatus");
  QTRY_COMPARE(status->text(),
               Q8(i18n::FormatText(i18n::DumpCellCountFormat[i18n::lgLatvian],
                                   {"3", "1", "1"})));
  QTRY_VERIFY(view->isVisible());
  const Seconds nine = timeline::SecondsOf(2009, 4, 17, 9, 0, 0);
  view->ShowSpan(static_cast<double>(nine - 600),
                 static_cast<double>(nine + 3 * 3600));
  const auto [png, svg] = w->SavePictures();
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string())));
  EXPECT_EQ(LookAt(image, *view, 0, nine + 1800), '1');
  EXPECT_EQ(LookAt(image, *view, 0, nine + 5400), '0');
  EXPECT_EQ(LookAt(image, *view, 1, nine + 5400), '1');
  EXPECT_EQ(LookAt(image, *view, 0, nine + 9000), '.');  // after the stop
  // The start mark's line crosses the lanes at 10:00.
  const int x = view->XOf(static_cast<double>(nine + 3600));
  bool marked = false;
  for (int dx = -1; dx <= 1; ++dx) {
    marked = marked || image.pixelColor(x + dx, view->PlotRect().bottom() +
                                                    5) == pal::kStartMark;
  }
  EXPECT_TRUE(marked);
  // The run's tab is untouched by the dump.
  EXPECT_FALSE(form_->States()->Run().Extent(kT0));
}

TEST_F(StatesDisplayTest, WheelZoomsDragScrollsAndThePointerTells) {
  TimelineWindow* w = OpenTimeline();
  Receive({'1', 0x00, 0x00});
  for (int i = 1; i <= 600; ++i) {
    now_ = kT0 + i;
    Receive({'1', static_cast<std::uint8_t>(i % 2), 0x00});
  }
  TimelineView* view = w->RunView();
  QTRY_VERIFY(view->isVisible());
  auto* follow = w->findChild<QCheckBox*>("TimelineFollow");
  EXPECT_TRUE(view->Following());
  EXPECT_NEAR(view->To(), static_cast<double>(now_), 2);
  const double span = view->To() - view->From();

  // A wheel step up zooms in; while following, the present stays at the
  // right edge.
  const QRect plot = view->PlotRect();
  const QPointF at(plot.left() + plot.width() / 2, plot.center().y());
  auto wheel = [&](int delta) {
    QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
  };
  wheel(120);
  EXPECT_LT(view->To() - view->From(), span * 0.9);
  EXPECT_NEAR(view->To(), static_cast<double>(now_), 2);
  EXPECT_TRUE(view->Following());

  // Dragging to the right shows earlier times, and stops following.
  const double before = view->From();
  const double perPixel = (view->To() - view->From()) / plot.width();
  QTest::mousePress(view, Qt::LeftButton, {}, at.toPoint());
  QMouseEvent move(QEvent::MouseMove, at + QPointF(100, 0),
                   view->mapToGlobal(at + QPointF(100, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QTest::mouseRelease(view, Qt::LeftButton, {},
                      (at + QPointF(100, 0)).toPoint());
  EXPECT_NEAR(view->From(), before - 100 * perPixel, perPixel);
  EXPECT_FALSE(view->Following());
  EXPECT_FALSE(follow->isChecked());
  // Not following, the wheel zooms around the moment under the pointer.
  const double pointed = view->TimeAt(static_cast<int>(at.x()));
  const double shown = view->To() - view->From();
  wheel(120);
  EXPECT_LT(view->To() - view->From(), shown * 0.9);
  EXPECT_FALSE(view->Following());
  EXPECT_NEAR(view->TimeAt(static_cast<int>(at.x())), pointed,
              (view->To() - view->From()) / plot.width());
  // The box brings the present back.
  follow->click();
  EXPECT_TRUE(view->Following());
  EXPECT_NEAR(view->To(), static_cast<double>(now_), 2);

  // The pointer's moment as the log writes it, the lane under it, and
  // which inputs are in which state, in words.
  auto moment = [](Seconds at) {
    const ClockText c = ClockAt(at);
    const ClockText shown = ClockTextOf(c.moment);
    return Q8(shown.date) + ' ' + Q8(shown.time);
  };
  const QString text =
      view->TextAt(QPoint(view->XOf(static_cast<double>(kT0 + 300) + 0.5),
                          view->BandRect(1).center().y()));
  EXPECT_EQ(text, moment(kT0 + 300) +
                      QStringLiteral("   N1IP1: Ieslegts.   Ieslegts: visas "
                                     "ieejas"));
  const QString odd =
      view->TextAt(QPoint(view->XOf(static_cast<double>(kT0 + 301) + 0.5),
                          view->BandRect(0).center().y()));
  EXPECT_EQ(odd, moment(kT0 + 301) +
                     QStringLiteral("   NDP2: Izslegts.   Ieslegts: N1IP1, "
                                    "1-3SP, CDP2, 5SP, 2-4SP, COS, 6 SP, KI, "
                                    "NOS, CVOSM, 1P2 - 11-13SP, NKPM, 2P2, OK, "
                                    "3P2; Izslegts: NDP2"));
  form_->RadioButton3->click();
  form_->RelayEdits[1]->clear();
  EXPECT_EQ(
      view->TextAt(QPoint(view->XOf(static_cast<double>(kT0 + 301) + 0.5),
                          view->BandRect(1).center().y()))
          .section(QStringLiteral("   "), 1),
      QStringLiteral("N2: Connect.   Connect: N2, 1-3SP, CDP2, 5SP, 2-4SP, "
                     "COS, 6 SP, KI, NOS, CVOSM, 1P2 - 11-13SP, NKPM, 2P2, "
                     "OK, 3P2; Disconnect: NDP2"));
}

// --- What the timeline tells at first sight ---------------------------------

// A run younger than the usual ten minutes fills the view from its start to
// the present, until it outgrows them; then the view moves with the present.
TEST_F(StatesDisplayTest, AYoungRunFillsTheViewUntilItOutgrowsIt) {
  TimelineWindow* w = OpenTimeline();
  TimelineView* view = w->RunView();
  QTRY_VERIFY(view->isVisible());
  form_->States()->RunStarted();
  now_ = kT0 + 5;
  Receive({'1', 0x00, 0x00});
  const struct {
    Seconds age;
    double from, to;  // seconds after the start
  } cases[] = {{30, 0, 30},
               {120, 0, 120},
               {599, 0, 599},
               {900, 300, 900},
               {2000, 1400, 2000}};
  for (const auto& c : cases) {
    now_ = kT0 + c.age;
    w->RunChanged();
    // Within a pixel or two, and a second or two of the usual span.
    const double slack =
        std::max(2 * (view->To() - view->From()) / view->PlotRect().width(),
                 0.005 * (view->To() - view->From()));
    EXPECT_NEAR(view->From(), static_cast<double>(kT0) + c.from, slack)
        << "at +" << c.age << " s";
    EXPECT_NEAR(view->To(), static_cast<double>(kT0) + c.to, slack)
        << "at +" << c.age << " s";
    // The present is the last column drawn.
    EXPECT_LE(view->XOf(static_cast<double>(now_)), view->PlotRect().right());
  }
  EXPECT_TRUE(view->Following());
}

// The wheel with "Follow the present" ticked zooms about the present: it
// stays at the right edge, the data before it in view, in and out.
TEST_F(StatesDisplayTest, TheWheelUnderFollowZoomsAboutThePresent) {
  TimelineWindow* w = OpenTimeline();
  TimelineView* view = w->RunView();
  QTRY_VERIFY(view->isVisible());
  form_->States()->RunStarted();
  now_ = kT0 + 1;
  Receive({'1', 0x00, 0x00});
  now_ = kT0 + 240;
  w->RunChanged();
  const QRect plot = view->PlotRect();
  const QPointF at(plot.left() + plot.width() / 4, plot.center().y());
  for (int delta : {120, 120, 240, -120, -480}) {
    const double span = view->To() - view->From();
    QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
    const double shown = view->To() - view->From();
    if (delta > 0) {
      EXPECT_LT(shown, span * 0.9) << delta;
    } else {
      EXPECT_GT(shown, span * 1.1) << delta;
    }
    EXPECT_TRUE(view->Following());
    const double perPixel = shown / plot.width();
    EXPECT_NEAR(view->To(), static_cast<double>(now_), 2 * perPixel) << delta;
    // The seconds before the present are drawn as the run's state 1.
    const QImage image = view->grab().toImage();
    EXPECT_EQ(LookAt(image, *view, 0, now_ - 1), '1') << delta;
  }
}

// Under the axis: the tab's name and the span, and a legend whose swatches
// are the bands' own looks; the saved pictures carry the same title.
TEST_F(StatesDisplayTest, TheLegendAndTheTitleExplainThePicture) {
  TimelineWindow* w = OpenTimeline();
  w->resize(900, 500);
  Receive({'1', 0x01, 0x00});
  now_ += 60;
  Receive({'3', 9, 34, 17, 10, 0, 0, 0x01, 0x00, 0, 9, 4, 57, 11, 0, 0, 0, 0});
  const struct {
    bool dump;
    i18n::Text tab;
    std::vector<QColor> swatches;
  } tabs[] = {
      {false,
       i18n::TimelineRunTab[i18n::lgEnglish],
       {pal::kOn, pal::kOff, pal::kNeutral, pal::kMixed}},
      {true,
       i18n::TimelineDumpTab[i18n::lgEnglish],
       {pal::kOn, pal::kOff, pal::kMixed, pal::kStartMark, pal::kStopMark}}};
  form_->RadioButton3->click();
  for (const auto& t : tabs) {
    w->ShowDumpTab(t.dump);
    TimelineView* view = w->CurrentView();
    QTRY_VERIFY(view->isVisible());
    EXPECT_TRUE(view->Title().startsWith(Q8(t.tab) + ": ")) << t.dump;
    const auto [png, svg] = w->SavePictures();
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string())));
    EXPECT_EQ(image.text(QStringLiteral("Title")), view->Title());
    // The legend's row, below the span's line.
    std::set<QRgb> below;
    for (int y = view->PlotRect().bottom() + 36; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) below.insert(image.pixel(x, y));
    }
    for (const QColor& c : t.swatches) {
      EXPECT_TRUE(below.count(c.rgb()))
          << t.dump << " " << c.name().toStdString();
    }
    QFile file(QString::fromStdString(svg.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<title>") + view->Title().toHtmlEscaped()))
        << xml.left(400).toStdString();
    for (i18n::Text word : {i18n::LegendMixed[i18n::lgEnglish],
                            i18n::NoReportText[i18n::lgEnglish]}) {
      if (t.dump && word == i18n::NoReportText[i18n::lgEnglish]) continue;
      EXPECT_TRUE(xml.contains(Q8(word))) << word;
    }
  }
}

// A window centred over the main window never opens with a part off the
// screen's available area, and one larger than the area is shrunk to it.
TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheArea) {
  const QRect area(0, 0, 800, 560);
  const struct {
    QRect frame, placed;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},      // inside: as it is
      {{-36, 100, 400, 300}, {0, 100, 400, 300}},    // off the left edge
      {{600, -20, 400, 300}, {400, 0, 400, 300}},    // off the top and right
      {{500, 400, 400, 300}, {400, 260, 400, 300}},  // off the bottom right
      {{-80, -30, 960, 620}, {0, 0, 800, 560}},      // larger than the area
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacedWithin(c.frame, area), c.placed);
  }
  EXPECT_EQ(PlacedWithin({0, 0, 100, 100}, {1000, 50, 800, 600}),
            QRect(1000, 50, 100, 100));
}

TEST_F(StatesDisplayTest, TheTimelineOpensWithinTheScreensArea) {
  // The main window near the screen's left edge; the timeline window is
  // larger than it, and larger than the offscreen screen is wide.
  form_->move(0, 40);
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  TimelineWindow* w = OpenTimeline();
  const QRect area = form_->screen()->availableGeometry();
  ASSERT_LT(area.width(), 960) << "the test needs a small screen";
  EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().x();
  EXPECT_TRUE(area.contains(w->geometry()));
  EXPECT_GE(w->width(), w->minimumSizeHint().width());
}

// --- A lost line -------------------------------------------------------------

// The line goes (the device's end hangs up) and comes back on the same name:
// every lamp takes the "no line" look and then the last states again, and
// the timeline draws the lost span as a band of its own with no state in it.
TEST_F(StatesDisplayTest, ALostLineShowsOnEveryLampAndInTheTimeline) {
  const fs::path link = temp_.path() / "line";
  auto a = std::make_unique<PtyPair>();
  fs::create_symlink(a->SlavePath(), link);
  form_->Edit9->setText(QString::fromStdString(link.string()));
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  TimelineWindow* w = OpenTimeline();
  ASSERT_TRUE(form_->CheckBox2->isChecked());
  form_->Button1->click();
  ASSERT_TRUE(errors_.empty());
  now_ = kT0 + 5;
  a->Write(std::vector<std::uint8_t>{'0', 0x0f, 0x00});  // 1..4 in state 0
  QTRY_COMPARE(Lamp(1)->State(), 0);
  const QImage before = Lamp(1)->grab().toImage();

  now_ = kT0 + 20;
  a->CloseMaster();
  for (int i = 1; i <= 16; ++i) {
    QTRY_COMPARE(Lamp(i)->State(), InputLamp::kNoLine);
    EXPECT_EQ(Lamp(i)->toolTip(), Q8(i18n::LineLostText[i18n::lgLatvian]));
  }
  // A shape of its own: neither lamp, ring, nor the dash of no report.
  const QImage lost = Lamp(1)->grab().toImage();
  std::set<QRgb> colours;
  for (int y = 0; y < lost.height(); ++y) {
    for (int x = 0; x < lost.width(); ++x) colours.insert(lost.pixel(x, y));
  }
  EXPECT_TRUE(colours.count(pal::kLost.rgb()));
  EXPECT_FALSE(colours.count(pal::kOn.rgb()));
  EXPECT_FALSE(colours.count(pal::kOff.rgb()));
  EXPECT_FALSE(colours.count(pal::kNeutral.rgb()));
  // Its corners are drawn (a square), where a round lamp leaves them empty.
  EXPECT_EQ(lost.pixelColor(3, 3), pal::kLost);
  EXPECT_NE(before.pixelColor(3, 3), pal::kLost);

  now_ = kT0 + 40;
  auto b = std::make_unique<PtyPair>();
  const fs::path next = link.string() + ".new";
  fs::create_symlink(b->SlavePath(), next);
  fs::rename(next, link);
  QTRY_COMPARE_WITH_TIMEOUT(Lamp(1)->State(), 0, 10000);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(Lamp(i)->State(), i <= 4 ? 0 : 1);

  now_ = kT0 + 60;
  TimelineView* view = w->RunView();
  QTRY_VERIFY(view->isVisible());
  view->ShowSpan(static_cast<double>(kT0 - 5), static_cast<double>(kT0 + 65));
  const QImage image = view->grab().toImage();
  const struct {
    Seconds at;
    bool lost;
    char lane1, lane5;
  } moments[] = {{10, false, '0', '1'},
                 {25, true, '.', '.'},
                 {35, true, '.', '.'},
                 {50, false, '0', '1'}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m.at);
    EXPECT_EQ(LookAt(image, *view, 0, kT0 + m.at), m.lane1);
    EXPECT_EQ(LookAt(image, *view, 4, kT0 + m.at), m.lane5);
    // The lost band is crossed out in its own colour, in every lane.
    for (int lane : {0, 4, 15}) {
      const QRect band = view->BandRect(lane);
      const int x = view->XOf(static_cast<double>(kT0 + m.at));
      bool crossed = false;
      for (int dx = 0; dx < 12; ++dx) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
          crossed = crossed || image.pixelColor(x + dx, y) == pal::kLost;
        }
      }
      EXPECT_EQ(crossed, m.lost) << "lane " << lane;
    }
    const QString pointer =
        view->TextAt(QPoint(view->XOf(static_cast<double>(kT0 + m.at) + 0.5),
                            view->BandRect(4).center().y()));
    EXPECT_EQ(pointer.contains(QStringLiteral("5SP: ") +
                               Q8(i18n::LineLostText[i18n::lgLatvian])),
              m.lost)
        << pointer.toStdString();
  }
  form_->Button2->click();
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}
}  // namespace

namespace {

// Any chunk the decoder takes, in any order, with a clock that steps back
// and forth: lamps with a state each, and both pictures drawn and saved.
TEST_F(StatesDisplayTest, AnyChunksGiveAPictureWithoutACrash) {
  TimelineWindow* w = OpenTimeline();
  std::uint32_t x = 4711;
  auto next = [&x] { return x = x * 1103515245u + 12345u; };
  for (int i = 0; i < 3000; ++i) {
    now_ += static_cast<Seconds>(next() >> 16 & 7) - 3;
    std::vector<std::uint8_t> chunk(1 + (next() >> 16) % 40);
    for (std::uint8_t& b : chunk) b = static_cast<std::uint8_t>(next() >> 16);
    const std::uint8_t kinds[] = {'0', '1', '2', '3', 'A'};
    chunk[0] = kinds[(next() >> 16) % 5];
    Receive(chunk);
    if (i % 500 == 0) form_->States()->RunStarted();
    if (i % 700 == 0) form_->States()->RunStopped();
  }
  for (int i = 1; i <= 16; ++i) {
    EXPECT_TRUE(Lamp(i)->State() >= -1 && Lamp(i)->State() <= 1);
  }
  for (bool dump : {false, true}) {
    w->ShowDumpTab(dump);
    QTRY_VERIFY(w->CurrentView()->isVisible());
    w->CurrentView()->FitAll();
    const auto [png, svg] = w->SavePictures();
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(png.string())));
    EXPECT_EQ(image.size(), w->CurrentView()->size());
  }
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
