// The log's lines in the editor's document, shown as a terminal shows them, with each line as
// it was received kept beside its blocks.
#pragma once

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>

#include "app/LogReceivedLines.h"

class QTextDocument;

// A carriage return goes back to the start of the line, and the text after it overwrites what
// is there. A line longer than the editor lays out quickly is held in several blocks. The user
// may edit the document: the last line as then shown is the line to continue.
class LogDocument {
 public:
  explicit LogDocument(QTextDocument* document);

  // The document's lines, not counting the blocks that continue a long line.
  int lineCount() const;
  bool hasLine() const;
  // The last line as received, or as shown once the user has edited it.
  QString lastLine() const;
  // Every line as received (as shown where the user edited it), each ended by a line feed.
  QString text() const;

  // Starts a new last line after the current one.
  void startLine();
  // Writes to the last line (starting one when there is none); the text holds no line feed.
  void write(QStringView text);
  // Wraps writes into one change, so that the editor lays out only the blocks it shows.
  void beginWrites();
  void endWrites();

  // To be called on each change of the document: a change by other hands than these writes
  // has the document's state read again before its next use.
  void documentChanged() {
    if (!m_writing) m_userEdited = true;
  }

 private:
  // What the document says about its last line; read again after the user's edits.
  struct LastLine {
    int firstBlock = -1;        // none while the document holds no line
    bool endsDocument = false;  // no line break after it: the user typed it
    qsizetype column = 0;       // where the next character goes
    qsizetype shownLength = 0;
    QString received;            // as received
    int receivedOddChars = 0;    // characters of `received` not shown as they are
    int continuationBlocks = 0;  // in the whole document
  };
  const LastLine& state() const;
  LastLine& writableState();
  int documentLines() const;
  QTextBlock lastLineBlock() const;
  void closeLine();
  void overwrite(qsizetype column, QStringView shown);
  QString shownText(qsizetype column, qsizetype length) const;
  void appendToLine(QStringView shown);

  QTextDocument* m_document;
  QTextCursor m_writer;  // the program's own cursor: the user's stays where the user put it
  // Closed lines as received where the document shows them otherwise.
  LogReceivedLines m_received;
  // A cache of the document: state() reads it again when the user has edited the document.
  mutable LastLine m_line;
  mutable bool m_userEdited = false;
  bool m_writing = false;
};
