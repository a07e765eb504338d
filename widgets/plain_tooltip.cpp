#include "widgets/plain_tooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QModelIndex>
#include <QTextDocument>
#include <QToolTip>

bool ShowPlainToolTip(QHelpEvent* event, QAbstractItemView* view,
                      const QModelIndex& index, const QRect& cell) {
  if (!event || !view || event->type() != QEvent::ToolTip) return false;
  const QString tip = index.data(Qt::ToolTipRole).toString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  // Given as the rich text of its escaped self, it shows what it holds.
  QToolTip::showText(event->globalPos(),
                     Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), view,
                     cell);
  return true;
}
