// Under the log view, where no control of the window's design is: which
// file the last save wrote, and when, in the language of the moment.
#pragma once

#include <QLabel>
#include <QString>
#include <string>

#include "i18n/texts.h"

class SaveNote : public QLabel {
 public:
  explicit SaveNote(QWidget* parent);

  void Saved(const QString& file);
  void SetLanguage(i18n::Language language);

 private:
  void Show();

  i18n::Language language_ = i18n::lgLatvian;
  QString file_;
  std::string time_;
};
