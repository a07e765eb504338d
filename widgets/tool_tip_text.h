// A text as a tooltip: Qt takes a tooltip for rich text when it looks like
// markup, and shows a plain one on one line however long it is. Escaped and
// in a paragraph, the text stays text and wraps at the tooltip's width.
#pragma once

#include <QString>

inline QString ToolTipText(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
