// The log's lines waiting for the document, and their writing in slices.
#include "app/LogBacklog.h"

#include <QDeadlineTimer>

#include <algorithm>

#include "app/LogDocument.h"
#include "platform/PlainTextBlocks.h"

void LogBacklog::extendLastLine(QStringView text, const QString& lastLine) {
  if (isEmpty()) m_lastLine = lastLine;
  m_text += text;
  m_lastLine += text;
}

void LogBacklog::appendLine(const QString& line) {
  if (isEmpty()) {
    m_text = line;
    m_startsLine = true;
  } else {
    m_text += u'\n' + line;
  }
  ++m_lines;
  m_lastLine = line;
}

bool LogBacklog::writeInto(LogDocument& document, const QDeadlineTimer& deadline) {
  if (isEmpty()) return true;
  // A slice of a long line: small enough to look at the clock often.
  constexpr qsizetype kSlice = 4 * kMaxBlockChars;
  qsizetype pos = 0;
  do {
    if (m_startsLine) {
      document.startLine();
      --m_lines;
      m_startsLine = false;
    }
    const QStringView slice =
        QStringView(m_text).sliced(pos, std::min(kSlice, m_text.size() - pos));
    const qsizetype lf = slice.indexOf(u'\n');
    document.write(lf < 0 ? slice : slice.first(lf));
    pos += lf < 0 ? slice.size() : lf;
    if (lf >= 0) {
      ++pos;
      m_startsLine = true;
    } else if (pos == m_text.size()) {
      break;
    }
  } while (!deadline.hasExpired());
  // A fresh buffer once all is written: the backlog of a burst need not keep its room.
  if (pos == m_text.size())
    m_text = QString();
  else
    m_text.remove(0, pos);
  if (isEmpty()) m_lastLine = QString();
  return isEmpty();
}
