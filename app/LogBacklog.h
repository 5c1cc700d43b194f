// The log's lines as received that are not yet in its document.
#pragma once

#include <QString>
#include <QStringView>

class LogDocument;
class QDeadlineTimer;

// Output arrives faster than the editor lays it out during a burst: it waits here and is
// written into the document a bounded slice at a time.
class LogBacklog {
 public:
  bool isEmpty() const { return !m_startsLine && m_text.isEmpty(); }
  // Lines that the backlog starts.
  int lines() const { return m_lines; }
  // The last line as received, while the backlog is not empty.
  const QString& lastLine() const { return m_lastLine; }

  // `lastLine` is the log's last line before the text.
  void extendLastLine(QStringView text, const QString& lastLine);
  void appendLine(const QString& line);

  // Writes slices into the document until all is written or the deadline has passed; true
  // when all is written.
  bool writeInto(LogDocument& document, const QDeadlineTimer& deadline);

 private:
  // Continues the document's last line unless m_startsLine; each '\n' starts another line.
  QString m_text;
  bool m_startsLine = false;
  int m_lines = 0;
  QString m_lastLine;
};
