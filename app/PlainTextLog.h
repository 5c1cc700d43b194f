// The main window's log on a QPlainTextEdit: takes output line by line, shows it at a human rate
// during a burst, follows new text only from the bottom, and offers "Save Log As...".
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTimer>

#include "programming/ProgressLog.h"

class QAction;
class QDeadlineTimer;
class QMenu;
class QPlainTextEdit;
class QTextBlock;

// Lines arrive into a buffer that is written into the editor's document once per frame, a
// bounded amount of work at a time, and all at once before any user input reaches the editor,
// so the user always edits the whole log.
//
// The document shows each line as a terminal would: a carriage return goes back to the start
// of the line, and the text after it overwrites what is there. A line longer than the editor
// lays out quickly is held in several blocks. The lines as received, carriage returns
// included, are what lastLine(), text() and "Save Log As..." give.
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

  // Writes the buffered lines into the document.
  void flush();
  // Writes a slice of the buffered text, and more until the deadline; true when all is written.
  bool writeSome(const QDeadlineTimer& deadline);
  // The whole log, each line ended by a line feed.
  QString text();

  // The editor's standard context menu followed by the actions added with addMenuAction() and
  // "Save Log As...", the last entry; the caller owns it.
  QMenu* createContextMenu(const QPoint& viewportPos);
  // Offered in the context menu, just before "Save Log As...".
  void addMenuAction(QAction* action) { m_menuActions.append(action); }
  // Asks for a file without waiting for the answer: a programming run goes on meanwhile, and
  // the log as it is when the user confirms is saved.
  void saveAs();

  static constexpr int kFrameMs = 25;
  // Work per write, so that a burst never holds the window for a whole frame.
  static constexpr int kWriteMs = 10;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Change;
  int documentLines() const;
  void scheduleFlush();
  void followUserEdits();
  void startLine();
  void closeLine();
  void writeToLine(QStringView text);
  void overwrite(qsizetype column, QStringView shown);
  void appendToLine(QStringView shown);
  QTextBlock lastLineBlock() const;
  void showContextMenu(const QPoint& viewportPos, const QPoint& globalPos);
  void save(const QString& path);

  QPlainTextEdit* m_edit;
  QList<QPointer<QAction>> m_menuActions;
  QTimer m_frame;
  QTextCursor m_writer;  // the program's own cursor: the user's stays where the user put it
  // Text not yet in the document: it continues the document's last line unless
  // m_unwrittenStartsLine, and each '\n' in it starts another line.
  QString m_unwritten;
  bool m_unwrittenStartsLine = false;
  int m_unwrittenLines = 0;
  // The document's last line.
  int m_lineFirstBlock = -1;        // none while the document holds no line
  bool m_lineEndsDocument = false;  // no line break after it: the user typed it
  qsizetype m_column = 0;           // where the next character goes
  qsizetype m_shownLength = 0;
  QString m_documentLine;          // as received
  int m_documentLineOddChars = 0;  // characters of m_documentLine not shown as they are
  QString m_lastLine;              // as received, with what is not yet written
  int m_continuationBlocks = 0;
  bool m_writing = false;
  bool m_userEdited = false;
};
