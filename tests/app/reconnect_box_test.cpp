// The reconnect check box: where it sits, its caption in each language, and
// that every caption fits the settings frame without touching CheckBox1.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include "app/Unit1.h"

namespace {

TEST(ReconnectBox, SitsBelowCheckBox1TickedAndFitsTheFrameInEveryLanguage) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCheckBox* box = form.CheckBox2;
  EXPECT_EQ(box->objectName(), QStringLiteral("CheckBox2"));
  EXPECT_EQ(box->parentWidget(), form.GroupBox1);
  EXPECT_EQ(box->geometry(), QRect(8, 216, 117, 17));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(box->isVisible());

  const std::pair<QRadioButton*, const char*> languages[] = {
      {form.RadioButton2, "Переподключать"},
      {form.RadioButton3, "Reconnect"},
      {form.RadioButton1, "Atjaunot sakarus"}};
  for (auto [button, caption] : languages) {
    SCOPED_TRACE(caption);
    button->click();
    EXPECT_EQ(box->text().toStdString(), caption);
    EXPECT_LE(box->sizeHint().width(), box->width());
    EXPECT_TRUE(form.GroupBox1->contentsRect().contains(box->geometry()));
    EXPECT_FALSE(box->geometry().intersects(form.CheckBox1->geometry()));
  }
}

}  // namespace
