// After every kind of save the window says, under the log view, which file
// was written and when, in the current language, without moving a control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "app/states_display.h"
#include "comm32/tcomm32.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "logview/log_view.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct SaveKind {
  const char* name;
  // Makes one save happen; the line is the window's port.
  std::function<void(TForm1&, PtyPair&)> save;
};
void PrintTo(const SaveKind& k, std::ostream* os) { *os << k.name; }

void Start(TForm1& form, PtyPair& line) {
  form.Edit9->setText(QString::fromStdString(line.SlavePath()));
  form.Button1->click();
  ASSERT_TRUE(form.Station().Comm()->IsOpen());
  line.Write(std::vector<std::uint8_t>{'0', 0x00, 0x00});
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Memo1->LineCount() > 1; }));
}

const SaveKind kKinds[] = {
    {"SaveButton", [](TForm1& f, PtyPair&) { f.Button3->click(); }},
    {"AutoSave", [](TForm1& f, PtyPair&) { f.Timer1Timer(); }},
    {"StopCom",
     [](TForm1& f, PtyPair& line) {
       Start(f, line);
       f.Button2->click();
     }},
    // Without a journal a lost line's lines are saved at once.
    {"LostLine",
     [](TForm1& f, PtyPair& line) {
       Start(f, line);
       line.CloseMaster();
     }},
};

class SaveNote : public ::testing::TestWithParam<SaveKind> {
 protected:
  SaveNote() {
    WindowOptions options;
    options.logDirectory = logs_;
    options.showError = [this](const QString& m) {
      errors_.push_back(m.toStdString());
    };
    form_ = std::make_unique<TForm1>(options);
    form_->show();
  }
  QLabel* Note() const {
    return form_->findChild<QLabel*>(QStringLiteral("LabelSaved"));
  }
  static std::string Expected(i18n::Language language, const fs::path& file) {
    const QDateTime written =
        QFileInfo(QString::fromStdString(file.string())).lastModified();
    return i18n::FormatText(
        i18n::SavedNoteFormat[language],
        {file.string(), ClockTextAt(written.toSecsSinceEpoch()).time});
  }
  fs::path OnlyFile() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(logs_)) {
      if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files.front();
  }

  TempFolder temp_;
  fs::path logs_ = temp_.path() / "kelmira";
  std::vector<std::string> errors_;
  std::unique_ptr<TForm1> form_;
};

TEST_P(SaveNote, NamesTheFileAndItsTimeInEachLanguage) {
  ASSERT_NE(Note(), nullptr);
  EXPECT_TRUE(Note()->text().isEmpty());  // nothing saved yet
  PtyPair line;
  GetParam().save(*form_, line);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Note()->text().isEmpty(); }));
  const fs::path file = OnlyFile();
  EXPECT_EQ(Note()->toolTip().toStdString(), Expected(i18n::lgLatvian, file));
  // On screen, a long path gives up its middle, never the file's name.
  const QString tip = Note()->toolTip();
  const QString name = QString::fromStdString(file.filename().string());
  EXPECT_TRUE(Note()->text().endsWith(tip.mid(tip.indexOf(name))))
      << Note()->text().toStdString();
  for (const auto& [button, language] :
       {std::pair{form_->RadioButton2, i18n::lgRussian},
        std::pair{form_->RadioButton3, i18n::lgEnglish}}) {
    button->click();
    EXPECT_EQ(Note()->toolTip().toStdString(), Expected(language, file));
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  if (form_->Button2->isVisible()) form_->Button2->click();
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveNote, ::testing::ValuesIn(kKinds),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// The note sits where the window's design has no control, inside the
// window, and a failed save leaves the last good one's note as it was.
TEST_F(SaveNote, SitsApartFromEveryControlAndKeepsTheLastGoodSave) {
  const QRect note = Note()->geometry();
  EXPECT_TRUE(form_->rect().contains(note));
  for (QWidget* w : form_->findChildren<QWidget*>()) {
    if (w == Note() || w->parentWidget() != form_.get() ||
        !w->isVisibleTo(form_.get()) || w->objectName() == "LabelMqtt") {
      continue;
    }
    EXPECT_FALSE(w->geometry().intersects(note))
        << w->objectName().toStdString();
  }
  form_->Button3->click();
  const std::string first = Note()->toolTip().toStdString();
  ASSERT_FALSE(first.empty());
  fs::remove_all(logs_);
  std::ofstream(logs_) << "a file where the log folder should be";
  form_->Button3->click();
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(Note()->toolTip().toStdString(), first);
}

}  // namespace
