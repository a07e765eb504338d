#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/Unit1.h"

TEST(Window, OpensWithTheLatvianPrompt) {
  TForm1 form;
  EXPECT_EQ(form.Label1->text().toStdString(),
            "Uzspiediet Start COM un palaidīsiet kontroles ierīci. ");
  EXPECT_FALSE(form.Button2->isVisibleTo(&form));
}
