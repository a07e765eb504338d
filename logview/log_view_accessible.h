// What a screen reader gets of the log view: the lines in sight as its text,
// the caret and the selection within them, read-only. A million lines would
// be too much to hand over at once, and the view shows only these; scrolling
// changes what the text holds, as a screen reader's review of a terminal
// does.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <vector>

#include "logview/log_selection.h"

class LogView;

class LogViewAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface {
 public:
  explicit LogViewAccessible(LogView* view);

  // The factory for QAccessible::installFactory: this for a LogView.
  static QAccessibleInterface* Create(const QString& className,
                                      QObject* object);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text kind) const override;
  QAccessible::State state() const override;

  // QAccessibleTextInterface, over the lines in sight.
  void selection(int selectionIndex, int* startOffset,
                 int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset,
                    int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;
  QString attributes(int offset, int* startOffset,
                     int* endOffset) const override;

 private:
  // The lines in sight joined by "\n", and where each begins in that text.
  struct Visible {
    int first = 0;            // the first line in sight
    std::vector<int> starts;  // offset of each line in sight
    QString text;
    int OffsetOf(TextPos pos) const;
    TextPos PosOf(int offset) const;
  };
  Visible InSight() const;
  LogView* View() const;
};
