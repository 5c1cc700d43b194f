// Carriage-return rendering of the log's lines, their blocks, and the lines as received.
#include "app/LogDocument.h"

#include <QTextDocument>

#include <algorithm>

#include "platform/PlainTextBlocks.h"

namespace {

// What a block's user state says of it.
// -1, the document's own default: a line shown as it was received.
constexpr int kContinuation = -2;  // continues the line of the block before
// Any state from 0 up is the first block of a line shown otherwise than it was received: the
// line's number in the lines kept as received. When the user joins two blocks, the state of the
// second stays.

bool isContinuation(const QTextBlock& block) { return block.userState() == kContinuation; }

// Characters that are not shown as they are: CR moves the column, the others are breaks.
int oddCharacters(QStringView text) {
  int n = 0;
  for (const QChar c : text)
    if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar(0xFDD0) || c == QChar(0xFDD1))
      ++n;
  return n;
}

}  // namespace

LogDocument::LogDocument(QTextDocument* document) : m_document(document), m_writer(document) {}

int LogDocument::documentLines() const {
  // A block's length counts its separator as well.
  return m_document->blockCount() - (m_document->lastBlock().length() == 1 ? 1 : 0);
}

int LogDocument::lineCount() const { return documentLines() - state().continuationBlocks; }

bool LogDocument::hasLine() const { return state().firstBlock >= 0; }

QString LogDocument::lastLine() const { return state().received; }

// Takes the document as the user left it: its last line, as shown, is the line to continue.
const LogDocument::LastLine& LogDocument::state() const {
  if (!m_userEdited) return m_line;
  m_userEdited = false;
  m_line = {};
  // Text typed after the last line break is a line of its own, without a break after it.
  m_line.endsDocument = m_document->lastBlock().length() > 1;
  for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next())
    if (isContinuation(block)) ++m_line.continuationBlocks;
  if (documentLines() > 0) {
    const QTextBlock last = lastLineBlock();
    QTextBlock first = last;
    while (isContinuation(first) && first.previous().isValid()) first = first.previous();
    for (QTextBlock block = first; block != last.next(); block = block.next())
      m_line.received += block.text();
    m_line.firstBlock = first.blockNumber();
    m_line.shownLength = m_line.column = m_line.received.size();
  }
  return m_line;
}

LogDocument::LastLine& LogDocument::writableState() {
  state();
  return m_line;
}

void LogDocument::beginWrites() {
  state();
  m_writing = true;
  m_writer.beginEditBlock();
}

void LogDocument::endWrites() {
  // The document reports the change when the edit block ends.
  m_writer.endEditBlock();
  m_writing = false;
}

void LogDocument::startLine() {
  LastLine& line = writableState();
  if (line.firstBlock >= 0) closeLine();
  const QTextBlock last = m_document->lastBlock();
  m_writer.setPosition(last.position() + last.length() - 1);
  if (last.length() > 1) m_writer.insertBlock();
  m_writer.insertBlock();
  line.firstBlock = m_document->blockCount() - 2;
  line.endsDocument = false;
  line.column = line.shownLength = 0;
}

// Keeps the line as received, named on its first block, when the document shows it otherwise.
void LogDocument::closeLine() {
  LastLine& line = m_line;
  if (line.receivedOddChars > 0) {
    const int kept = line.receivedOddChars == 1 && line.received.endsWith(u'\r')
                         ? m_received.addEndingWithCr(line.shownLength)  // the usual CR LF
                         : m_received.add(line.received, line.shownLength);
    m_document->findBlockByNumber(line.firstBlock).setUserState(kept);
  }
  line.received.clear();
  line.receivedOddChars = 0;
}

void LogDocument::write(QStringView text) {
  if (!hasLine()) startLine();
  LastLine& line = writableState();
  line.received += text;
  line.receivedOddChars += oddCharacters(text);
  const qsizetype from = text.contains(u'\r') ? 0 : line.column;
  QString reached;
  qsizetype column = line.column;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r') continue;
    const QString shown = withoutBreaks(text.sliced(start, i - start));
    const qsizetype end = column + shown.size();
    if (end - from > reached.size()) {
      // What the document shows there until a part reaches beyond it.
      const qsizetype kept = reached.size();
      reached += shownText(from + kept, std::min(line.shownLength, end) - (from + kept));
      reached.resize(end - from, u' ');
    }
    reached.replace(column - from, shown.size(), shown);
    column = end;
    if (i < text.size()) column = 0;  // a carriage return
    start = i + 1;
  }
  const qsizetype over = std::min(reached.size(), line.shownLength - from);
  if (over > 0) overwrite(from, QStringView(reached).first(over));
  if (over < reached.size())
    appendToLine(QStringView(reached).sliced(std::max<qsizetype>(over, 0)));
  line.shownLength = std::max(line.shownLength, from + reached.size());
  line.column = column;
}

// `length` characters of the last line as shown, from `column`.
QString LogDocument::shownText(qsizetype column, qsizetype length) const {
  QString text;
  if (length <= 0) return text;
  for (QTextBlock block = m_document->findBlockByNumber(m_line.firstBlock);
       block.isValid() && text.size() < length; block = block.next()) {
    const qsizetype blockChars = block.length() - 1;
    if (column >= blockChars) {
      column -= blockChars;
      continue;
    }
    text += QStringView(block.text())
                .sliced(column)
                .first(std::min(blockChars - column, length - text.size()));
    column = 0;
  }
  return text;
}

void LogDocument::overwrite(qsizetype column, QStringView shown) {
  QTextBlock block = m_document->findBlockByNumber(m_line.firstBlock);
  while (column >= block.length() - 1) {
    column -= block.length() - 1;
    block = block.next();
  }
  while (!shown.isEmpty()) {
    const qsizetype n = std::min<qsizetype>(shown.size(), block.length() - 1 - column);
    m_writer.setPosition(block.position() + static_cast<int>(column));
    m_writer.setPosition(block.position() + static_cast<int>(column + n), QTextCursor::KeepAnchor);
    m_writer.insertText(shown.first(n).toString());
    shown = shown.sliced(n);
    block = block.next();
    column = 0;
  }
}

QTextBlock LogDocument::lastLineBlock() const {
  const QTextBlock last = m_document->lastBlock();
  return m_line.endsDocument ? last : last.previous();
}

void LogDocument::appendToLine(QStringView shown) {
  const QTextBlock last = lastLineBlock();
  m_writer.setPosition(last.position() + last.length() - 1);
  qsizetype room = kMaxBlockChars - (last.length() - 1);
  while (!shown.isEmpty()) {
    if (room <= 0) {
      m_writer.insertBlock();
      m_writer.block().setUserState(kContinuation);
      ++m_line.continuationBlocks;
      room = kMaxBlockChars;
    }
    const qsizetype n = std::min(room, shown.size());
    m_writer.insertText(shown.first(n).toString());
    shown = shown.sliced(n);
    room -= n;
  }
}

QString LogDocument::text() const {
  const LastLine& line = state();
  QString all;
  LogReceivedLines::ReadCache cache;
  const QTextBlock end =
      documentLines() == m_document->blockCount() ? QTextBlock() : m_document->lastBlock();
  for (QTextBlock block = m_document->firstBlock(); block.isValid() && block != end;) {
    const QTextBlock first = block;
    QString shown = block.text();
    for (block = block.next(); block.isValid() && block != end && isContinuation(block);
         block = block.next())
      shown += block.text();
    const int kept = first.userState();
    if (first.blockNumber() == line.firstBlock && line.receivedOddChars > 0)
      all += line.received;
    else if (kept < 0 || !m_received.appendReceived(all, kept, shown, cache))
      all += shown;  // as shown, or as the user edited it
    all += u'\n';
  }
  return all;
}
