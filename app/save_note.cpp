#include "app/save_note.h"

#include <QFileInfo>

#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "station/clock_text.h"
#include "station/qt_text.h"

SaveNote::SaveNote(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("LabelSaved"));
  // Left of the timeline button.
  setGeometry(16, 636, 448, 17);
  setTextFormat(Qt::PlainText);
}

void SaveNote::Saved(const QString& file) {
  // The time the file was written, as the user's clock shows it; the save
  // itself read the clock once, for its name.
  file_ = file;
  time_ = ClockTextAt(QFileInfo(file).lastModified().toSecsSinceEpoch()).time;
  Show();
}

void SaveNote::SetLanguage(i18n::Language language) {
  language_ = language;
  Show();
}

void SaveNote::Show() {
  if (file_.isEmpty()) return clear();
  const QString note = FromUtf8(i18n::FormatText(
      i18n::SavedNoteFormat[language_], {file_.toStdString(), time_}));
  // A long path loses its middle on screen; the tooltip holds all of it.
  setText(fontMetrics().elidedText(note, Qt::ElideMiddle, width()));
  setToolTip(note);
}
