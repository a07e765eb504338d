#include "widgets/notification_text.h"

QString FitAtWord(const QString& text, int longest) {
  if (text.size() <= longest) return text;
  if (longest <= 0) return {};
  const QChar ellipsis(0x2026);
  // Room for the ellipsis.
  qsizetype end = longest - 1;
  // At a blank: the words before it; else back to the blank before the word
  // the limit falls in.
  qsizetype cut = end;
  while (cut > 0 && !text.at(cut).isSpace()) --cut;
  if (cut > 0) {
    end = cut;
  } else if (text.at(end).isLowSurrogate()) {
    --end;  // one word longer than the room: never half a character
  }
  QString fitted = text.left(end);
  while (!fitted.isEmpty() && fitted.back().isSpace()) fitted.chop(1);
  return fitted + ellipsis;
}
