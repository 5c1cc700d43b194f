// The main window's log on a QPlainTextEdit: takes output line by line, shows it at a human rate
// during a burst, follows new text only from the bottom, and offers "Save Log As...".
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <optional>

#include "programming/ProgressLog.h"

class QMenu;
class QPlainTextEdit;
class QTextBlock;

// Lines arrive into a buffer that is written into the editor's document once per frame, and at
// once before any user input reaches the editor, so the user always edits the whole log. Laying
// out and repainting the editor per piece would cost more than handing the piece over.
class PlainTextLog : public QObject, public LogLines {
 public:
  // Becomes a child of `edit` and handles its context menu.
  explicit PlainTextLog(QPlainTextEdit* edit);

  // The document holds each line followed by a line break, so an empty log and a log of one
  // empty line differ. A carriage return cannot be held in a line of the document (it would
  // break the line), so the shown lines leave it out.
  int count() const override;
  QString lastLine() const override;
  void replaceLastLine(const QString& line) override;
  void appendLine(const QString& line) override;

  // Writes the buffered lines into the document.
  void flush() override;
  // The whole log, each line ended by a line feed.
  QString text();

  // The editor's standard context menu followed by "Save Log As..."; the caller owns it.
  QMenu* createContextMenu(const QPoint& viewportPos);
  void saveAs();

  static constexpr int kFrameMs = 25;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Change;
  int documentLines() const;
  QTextBlock lineBlock(int i) const;
  void scheduleFlush();
  void showContextMenu(const QPoint& viewportPos, const QPoint& globalPos);

  QPlainTextEdit* m_edit;
  QTimer m_frame;
  // New text for the document's last line, and whole lines to follow it, each ended by '\n'.
  std::optional<QString> m_lastLineReplacement;
  QString m_pending;
  int m_pendingLines = 0;
  qsizetype m_lastPendingLineStart = 0;
};
