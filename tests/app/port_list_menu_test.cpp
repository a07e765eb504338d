// The list of ports under the port field: listed anew at every opening, the
// entry picked becomes the field's text (and opens as typed text would),
// typing stays, and an empty list says so in the current language.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "comm32/tcomm32.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

class PortList : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions options;
    options.logDirectory = temp_.path() / "logs";
    options.portLister = [this] {
      ++listings_;
      return ports_;
    };
    // No test here expects an error.
    options.showError = [](const QString& m) {
      ADD_FAILURE() << m.toStdString();
    };
    form_ = std::make_unique<TForm1>(options);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override { form_.reset(); }

  QStringList Labels(QMenu* menu) const {
    QStringList labels;
    for (QAction* a : menu->actions()) labels << a->text();
    return labels;
  }

  TempFolder temp_;
  std::vector<comm32::PortEntry> ports_;
  int listings_ = 0;
  std::unique_ptr<TForm1> form_;
};

// An adapter's description is shown as it is: an "&" in it marks no
// shortcut, and picking the entry still gives the field its path.
TEST_F(PortList, AnAmpersandOfADescriptionIsShownAsItIs) {
  ports_ = {{"/dev/ttyUSB0", "/dev/ttyUSB0 \u2014 R&D adapter"}};
  QMenu* menu = form_->PortList->Open();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().at(0)->text(),
            QStringLiteral("/dev/ttyUSB0 \u2014 R&&D adapter"));
  EXPECT_EQ(menu->actions().at(0)->iconText(),
            QStringLiteral("/dev/ttyUSB0 \u2014 R&D adapter"));
  menu->actions().at(0)->trigger();
  EXPECT_EQ(form_->Edit9->text(), QStringLiteral("/dev/ttyUSB0"));
  menu->hide();
}

TEST_F(PortList, IsListedAnewAtEveryOpeningAndAPickFillsTheField) {
  ports_ = {{"/dev/serial/by-id/usb-A", "/dev/serial/by-id/usb-A \u2014 A"},
            {"/dev/ttyS0", "/dev/ttyS0"}};
  QMenu* menu = form_->PortList->Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  EXPECT_EQ(listings_, 1);
  EXPECT_EQ(Labels(menu),
            (QStringList{"/dev/serial/by-id/usb-A \u2014 A", "/dev/ttyS0"}));
  // Under the field (moved sideways where the screen ends).
  const QPoint below =
      form_->Edit9->mapToGlobal(QPoint(0, form_->Edit9->height()));
  EXPECT_GE(menu->y(), below.y());
  EXPECT_LE(menu->y(), below.y() + 4);
  menu->actions().at(1)->trigger();
  EXPECT_EQ(form_->Edit9->text(), QStringLiteral("/dev/ttyS0"));
  menu->hide();

  ports_.pop_back();
  menu = form_->PortList->Open();
  EXPECT_EQ(listings_, 2);
  EXPECT_EQ(Labels(menu), QStringList{"/dev/serial/by-id/usb-A \u2014 A"});
  menu->hide();

  // Typing any text stays possible.
  form_->Edit9->clear();
  QTest::keyClicks(form_->Edit9, "ttyUSB9");
  EXPECT_EQ(form_->Edit9->text(), QStringLiteral("ttyUSB9"));
}

TEST_F(PortList, OpensFromItsArrowAndFromAltDown) {
  QAction* arrow = form_->PortList->OpenAction();
  ASSERT_TRUE(form_->Edit9->actions().contains(arrow));
  arrow->trigger();
  EXPECT_EQ(listings_, 1);
  form_->findChild<QMenu*>(QStringLiteral("PortListMenu"))->hide();
  form_->activateWindow();
  form_->Edit9->setFocus();
  QTest::keyClick(form_->Edit9, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(listings_, 2);
  form_->findChild<QMenu*>(QStringLiteral("PortListMenu"))->hide();
}

TEST_F(PortList, AnEmptyListSaysSoInTheCurrentLanguage) {
  form_->RadioButton2->click();
  QMenu* menu = form_->PortList->Open();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(),
            QStringLiteral("Последовательные порты не найдены"));
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  menu->hide();
}

TEST_F(PortList, APickedEntryOpensAsTheTypedTextWould) {
  PtyPair line;
  ports_ = {{line.SlavePath(), line.SlavePath()}};
  form_->Edit9->setText(QStringLiteral("2"));
  QMenu* menu = form_->PortList->Open();
  menu->actions().at(0)->trigger();
  menu->hide();
  form_->Button1->click();
  EXPECT_TRUE(form_->Station().Comm()->IsOpen());
  EXPECT_EQ(form_->Station().Comm()->CommPort.toStdString(),
            "COM" + line.SlavePath());
  form_->Button2->click();
}

}  // namespace
