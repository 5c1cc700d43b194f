// Carriage-return rendering of the log's lines, their blocks, and the lines as received.
#include "app/LogDocument.h"

#include <QTextDocument>

#include <algorithm>
#include <memory>

#include "platform/PlainTextBlocks.h"

// The lines as received that the document shows otherwise, packed (see packReceived()), one
// after the other; compressed together once there are enough of them, since the lines of one
// program's output repeat one another.
struct ReceivedLines {
  QByteArray packed;      // while lines are added
  QByteArray compressed;  // then
};

// Marks the blocks of a line after its first, and on the first block keeps the line as it was
// received when the shown text differs from it.
class LogBlock : public QTextBlockUserData {
 public:
  bool continuation = false;
  bool endsWithCr = false;                  // received as the shown text and a CR
  qsizetype shownLength = 0;                // a line of another length has been edited by the user
  std::shared_ptr<ReceivedLines> received;  // where the line as received is kept
  qsizetype offset = 0;
  qsizetype length = 0;
};

namespace {

LogBlock* logBlock(const QTextBlock& block) { return static_cast<LogBlock*>(block.userData()); }

bool isContinuation(const QTextBlock& block) {
  const LogBlock* data = logBlock(block);
  return data && data->continuation;
}

// Characters that are not shown as they are: CR moves the column, the others are breaks.
int oddCharacters(QStringView text) {
  int n = 0;
  for (const QChar c : text)
    if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar(0xFDD0) || c == QChar(0xFDD1))
      ++n;
  return n;
}

void putNumber(QByteArray& out, quint32 n) {
  for (; n >= 0x80; n >>= 7) out += char(0x80 | (n & 0x7F));
  out += char(n);
}

quint32 takeNumber(QByteArrayView in, qsizetype& at) {
  quint32 n = 0;
  for (int shift = 0; at < in.size(); shift += 7) {
    const auto byte = static_cast<quint8>(in[at++]);
    n |= quint32(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return n;
}

// A line redrawn with carriage returns repeats itself: each part between two of them is kept
// as what it changes in the part before (the length of the start and of the end it keeps, and
// the characters between). Every character comes back as it was.
QByteArray packReceived(QStringView line) {
  QByteArray delta;
  QStringView before;
  for (qsizetype start = 0;;) {
    qsizetype end = line.indexOf(u'\r', start);
    if (end < 0) end = line.size();
    const QStringView part = line.sliced(start, end - start);
    const qsizetype most = std::min(part.size(), before.size());
    qsizetype kept = 0;
    while (kept < most && part[kept] == before[kept]) ++kept;
    qsizetype tail = 0;
    while (tail < most - kept && part[part.size() - 1 - tail] == before[before.size() - 1 - tail])
      ++tail;
    const QStringView changed = part.sliced(kept, part.size() - kept - tail);
    putNumber(delta, quint32(kept));
    putNumber(delta, quint32(tail));
    putNumber(delta, quint32(changed.size()));
    for (const QChar c : changed) putNumber(delta, c.unicode());
    before = part;
    if (end == line.size()) break;
    start = end + 1;
  }
  return delta;
}

void appendUnpacked(QString& all, QByteArrayView delta) {
  QString before;
  for (qsizetype at = 0; at < delta.size();) {
    const qsizetype kept = takeNumber(delta, at);
    const qsizetype tail = takeNumber(delta, at);
    const qsizetype changed = takeNumber(delta, at);
    QString part;
    part.reserve(kept + changed + tail);
    part += QStringView(before).first(kept);
    for (qsizetype i = 0; i < changed; ++i) part += QChar(char16_t(takeNumber(delta, at)));
    part += QStringView(before).last(tail);
    all += part;
    if (at < delta.size()) all += u'\r';
    before = std::move(part);
  }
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

// Keeps the line as received on its first block when the document shows it otherwise.
void LogDocument::closeLine() {
  LastLine& line = m_line;
  if (line.receivedOddChars > 0) {
    QTextBlock first = m_document->findBlockByNumber(line.firstBlock);
    auto* data = new LogBlock;
    data->shownLength = line.shownLength;
    if (line.receivedOddChars == 1 && line.received.endsWith(u'\r'))
      data->endsWithCr = true;  // the usual CR LF: no copy of the line needed
    else
      keepReceived(*data, line.received);
    first.setUserData(data);
  }
  line.received.clear();
  line.receivedOddChars = 0;
}

// The parts between carriage returns overwrite one another: they are put together here, over
// the part of the line that they reach, and that part is written once.
void LogDocument::keepReceived(LogBlock& data, QStringView received) {
  constexpr qsizetype kCompressedTogether = 64 * 1024;
  if (!m_received) m_received = std::make_shared<ReceivedLines>();
  const QByteArray packed = packReceived(received);
  data.received = m_received;
  data.offset = m_received->packed.size();
  data.length = packed.size();
  m_received->packed += packed;
  if (m_received->packed.size() < kCompressedTogether) return;
  m_received->compressed = qCompress(m_received->packed, 9);
  m_received->compressed.squeeze();  // the compression leaves room for the worst case
  m_received->packed = QByteArray();
  m_received.reset();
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
      auto* data = new LogBlock;
      data->continuation = true;
      m_writer.block().setUserData(data);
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
  // The lines kept together are read in order: each set is uncompressed once.
  const ReceivedLines* uncompressedLines = nullptr;
  QByteArray uncompressed;
  const auto receivedOf = [&](const LogBlock& data) {
    QByteArrayView lines = data.received->packed;
    if (!data.received->compressed.isEmpty()) {
      if (uncompressedLines != data.received.get()) {
        uncompressed = qUncompress(data.received->compressed);
        uncompressedLines = data.received.get();
      }
      lines = uncompressed;
    }
    return lines.sliced(data.offset, data.length);
  };
  const QTextBlock end =
      documentLines() == m_document->blockCount() ? QTextBlock() : m_document->lastBlock();
  for (QTextBlock block = m_document->firstBlock(); block.isValid() && block != end;) {
    const QTextBlock first = block;
    QString shown = block.text();
    for (block = block.next(); block.isValid() && block != end && isContinuation(block);
         block = block.next())
      shown += block.text();
    const LogBlock* data = logBlock(first);
    if (first.blockNumber() == line.firstBlock && line.receivedOddChars > 0)
      all += line.received;
    else if (!data || data->continuation || data->shownLength != shown.size())
      all += shown;  // as shown, or as the user edited it
    else if (data->endsWithCr)
      all += shown + u'\r';
    else
      appendUnpacked(all, receivedOf(*data));
    all += u'\n';
  }
  return all;
}
