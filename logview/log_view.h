// The log view: a read-only view over a compact store of log lines that lays
// out and draws only the lines in sight. Long lines wrap on screen only (or,
// unwrapped, scroll sideways); the store keeps each log line whole. The view
// follows the end as lines arrive unless the operator has scrolled away from
// it, and its text can be selected with the mouse and the keys and copied.
// The caret's moves are LogCaret's; this maps keys to them and paints.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QFont>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "logstore/log_lines.h"
#include "logview/log_caret.h"
#include "logview/log_rows.h"
#include "logview/log_selection.h"

class QMenu;
class QTextLayout;

class LogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LogView(QWidget* parent = nullptr);
  ~LogView() override;

  // Appends to the view's own store (see ShowLines) only; LinesAppended()
  // then updates the view once.
  void AppendLine(std::string_view utf8Line) { own_.Append(utf8Line); }
  // Brings the view up to the store. The screen is refreshed at most once a
  // frame however often lines arrive; a refresh that is due comes from the
  // event loop.
  void LinesAppended();
  // Empties the view's own store; on another's, starts over at the top.
  void Clear();
  // Shows `lines`, a store that lives longer than this view's use of it
  // (the station's); null: a store of the view's own. The view starts over
  // at the top, as after Clear.
  // The view only reads it: whoever owns the store writes and empties it,
  // and tells the view (LinesAppended, or ShowLines again).
  void ShowLines(const logstore::LogLines* lines);

  const logstore::LogLines& Lines() const { return *lines_; }
  int LineCount() const { return static_cast<int>(lines_->Count()); }
  QString LineText(int index) const;
  // Every line, joined by "\n".
  QString PlainText() const;

  // Wrapped (the default): long lines wrap at the view's width. Unwrapped:
  // each line is one row, and the horizontal scroll bar moves sideways.
  void SetWrapping(bool wrap);
  bool Wrapping() const { return wrap_; }

  // Selection and copy, as the mouse, the keys and the context menu use them.
  void SelectAll();
  void Copy() const;  // the selected text to the clipboard, if any
  QString SelectedText() const;
  const LogSelection& Selection() const { return caret_.Selection(); }
  // Selects from `anchor` to `cursor` (the caret) and shows the caret.
  void Select(TextPos anchor, TextPos cursor);

  // Where the view stands; its line count may trail the store by one frame.
  const LogScroller& Scroller() const { return scroller_; }
  // The display rows that log line `index` takes at the view's width.
  int DisplayRowCount(int index);
  // The caret's rectangle at `pos`, in viewport coordinates.
  QRect CursorRect(TextPos pos);
  // The place under a point of the viewport.
  TextPos PosAt(QPoint point) { return HitTest(point); }
  // The log lines in sight, at least partly: [first, end).
  std::pair<int, int> LinesInSight();
  // The menu of a right click: Copy and Select All. The caller owns it.
  QMenu* CreateContextMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void EndDrag();
  // Nothing laid out, selected or scrolled; `clear` is emptied on the way.
  void StartOver(logstore::LogLines* clear);
  QTextLayout& Layout(int line);
  void UpdateLayoutFont();
  void DropLayouts();
  void TrimLayouts();
  int RowHeight() const;
  int TextWidth() const;
  void UpdateViewRows();
  void Refresh();
  void SyncScrollBar();
  void SyncHorizontalBar();
  int ScrollX() const;
  void ShowColumn(TextPos pos);
  TextPos HitTest(QPoint point);
  RowPos RowOf(TextPos pos);
  TextPos EndOfText();
  // Scrolls the caret into view and repaints.
  void ShowCursor();
  // Tell a screen reader, when one listens, that the caret or the selection
  // moved, or that other lines came into sight.
  void NotifyCaret();
  void NotifyLinesInSight();
  bool MoveByKey(QKeyEvent* event);
  class CaretLayout;  // the lines as laid out, for the caret's moves
  void AutoScroll();

  logstore::LogLines own_;
  const logstore::LogLines* lines_ = &own_;
  LogScroller scroller_;
  LogCaret caret_;
  // Layouts of the lines lately in sight, by line index; dropped when the
  // width or the font changes.
  std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
  int layout_width_ = -1;
  QFont layout_font_;
  bool wrap_ = true;
  int widest_ = 0;  // unwrapped: the widest line laid out so far, in pixels

  QTimer refresh_timer_;
  QElapsedTimer since_refresh_;
  bool syncing_bar_ = false;

  QTimer auto_scroll_;
  QPoint drag_point_;
  bool dragging_ = false;
  int wheel_remainder_ = 0;
};
