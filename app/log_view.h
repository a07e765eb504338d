// The log view: a read-only view over a compact store of log lines that
// draws only what is visible.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <string_view>

#include "logstore/log_lines.h"

class LogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LogView(QWidget* parent = nullptr);

  // Appends to the store only; LinesAppended() then updates the view once.
  void AppendLine(std::string_view utf8Line) { lines_.Append(utf8Line); }
  void LinesAppended();
  void Clear();

  const logstore::LogLines& Lines() const { return lines_; }
  int LineCount() const { return static_cast<int>(lines_.Count()); }
  QString LineText(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollBar();

  logstore::LogLines lines_;
};
