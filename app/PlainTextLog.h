// The main window's log on a QPlainTextEdit: takes output line by line, shows it at a human rate
// during a burst, follows new text only from the bottom, and offers "Save Log As...".
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include "app/LogBacklog.h"
#include "app/LogDocument.h"
#include "app/LogMenu.h"
#include "programming/ProgressLog.h"

class QAction;
class QDeadlineTimer;
class QMenu;
class QPlainTextEdit;

// Lines arrive into a backlog that is written into the editor's document once per frame, a
// bounded amount of work at a time, and all at once before any user input reaches the editor,
// so the user always edits the whole log. The document shows each line as a terminal would;
// the lines as received, carriage returns included, are what lastLine(), text() and "Save Log
// As..." give.
class PlainTextLog : public QObject, public LogLines {
 public:
  // Becomes a child of `edit` and handles its context menu.
  explicit PlainTextLog(QPlainTextEdit* edit);

  // The document holds each line followed by a line break, so an empty log and a log of one
  // empty line differ.
  int count() const override;
  QString lastLine() const override;
  void extendLastLine(QStringView text) override;
  void appendLine(const QString& line) override;

  // Writes the backlog into the document.
  void flush();
  // Writes a slice of the backlog, and more until the deadline; true when all is written.
  bool writeSome(const QDeadlineTimer& deadline);
  // The whole log, each line ended by a line feed.
  QString text();

  // The editor's entries that can act, the actions added with addMenuAction() and "Save Log
  // As...", the last entry; the caller owns it.
  QMenu* createContextMenu(const QPoint& viewportPos);
  // Offered in the context menu, just before "Save Log As...".
  void addMenuAction(QAction* action) { m_menu.addAction(action); }
  void saveAs() { m_menu.saveAs(); }
  // The lines a saved log starts with.
  void setSaveHeader(std::function<QStringList()> header) { m_menu.setHeader(std::move(header)); }

  static constexpr int kFrameMs = 25;
  // Work per write, so that a burst never holds the window for a whole frame.
  static constexpr int kWriteMs = 10;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ViewKeeper;
  void scheduleFlush();

  QPlainTextEdit* m_edit;
  LogDocument m_document;
  LogBacklog m_backlog;
  LogMenu m_menu;
  QTimer m_frame;
};
