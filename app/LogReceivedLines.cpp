// The packing, compressing and reading back of the log's lines as received.
#include "app/LogReceivedLines.h"

#include <algorithm>

namespace {

void putNumber(QByteArray& out, quint64 n) {
  for (; n >= 0x80; n >>= 7) out += char(0x80 | (n & 0x7F));
  out += char(n);
}

quint64 takeNumber(QByteArrayView in, qsizetype& at) {
  quint64 n = 0;
  for (int shift = 0; at < in.size(); shift += 7) {
    const auto byte = static_cast<quint8>(in[at++]);
    n |= quint64(byte & 0x7F) << shift;
    if (byte < 0x80) break;
  }
  return n;
}

// A line redrawn with carriage returns repeats itself: each part between two of them is kept
// as what it changes in the part before (the length of the start and of the end it keeps, and
// the characters between). Every character comes back as it was.
void pack(QByteArray& out, QStringView line) {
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
    putNumber(out, kept);
    putNumber(out, tail);
    putNumber(out, changed.size());
    for (const QChar c : changed) putNumber(out, c.unicode());
    before = part;
    if (end == line.size()) break;
    start = end + 1;
  }
}

// Each part is put together from the part before it, which is already in `all`.
void appendUnpacked(QString& all, QByteArrayView packed) {
  qsizetype before = all.size();
  qsizetype beforeSize = 0;
  for (qsizetype at = 0; at < packed.size();) {
    const auto kept = qsizetype(takeNumber(packed, at));
    const auto tail = qsizetype(takeNumber(packed, at));
    const auto changed = qsizetype(takeNumber(packed, at));
    const qsizetype part = all.size();
    all.append(QStringView(all).sliced(before, kept));
    for (qsizetype i = 0; i < changed; ++i) all += QChar(char16_t(takeNumber(packed, at)));
    all.append(QStringView(all).sliced(before + beforeSize - tail, tail));
    before = part;
    beforeSize = all.size() - part;
    if (at < packed.size()) all += u'\r';
  }
}

}  // namespace

// Each line is kept as its shown length, the length of its packed form and that form, which
// is empty for a line that ends with its only carriage return.
int LogReceivedLines::add(QStringView received, qsizetype shownLength) {
  QByteArray packed;
  pack(packed, received);  // never empty: each part packs to three numbers at least
  putNumber(m_packing, shownLength);
  putNumber(m_packing, packed.size());
  m_packing += packed;
  const int line = m_lines++;
  closeSetIfFull();
  return line;
}

int LogReceivedLines::addEndingWithCr(qsizetype shownLength) {
  putNumber(m_packing, shownLength);
  putNumber(m_packing, 0);
  const int line = m_lines++;
  closeSetIfFull();
  return line;
}

void LogReceivedLines::closeSetIfFull() {
  constexpr qsizetype kCompressedTogether = 64 * 1024;
  if (m_packing.size() < kCompressedTogether) return;
  QByteArray compressed = qCompress(m_packing, 9);
  compressed.squeeze();  // the compression leaves room for the worst case
  m_sets.append({m_packingFirstLine, std::move(compressed)});
  m_packingFirstLine = m_lines;
  m_packing = QByteArray();
}

// The lines of the set that holds `line`, with the cache at that line.
QByteArrayView LogReceivedLines::linesFrom(int line, ReadCache& cache) const {
  const qsizetype set =
      line >= m_packingFirstLine
          ? -1
          : std::upper_bound(m_sets.cbegin(), m_sets.cend(), line,
                             [](int l, const Set& s) { return l < s.firstLine; }) -
                m_sets.cbegin() - 1;
  if (cache.nextLine < 0 || cache.set != set || line < cache.nextLine) {
    if (set >= 0 && cache.set != set) cache.uncompressed = qUncompress(m_sets[set].compressed);
    cache.set = set;
    cache.nextLine = set >= 0 ? m_sets[set].firstLine : m_packingFirstLine;
    cache.nextAt = 0;
  }
  const QByteArrayView lines = set >= 0 ? QByteArrayView(cache.uncompressed) : m_packing;
  for (; cache.nextLine < line; ++cache.nextLine) {
    takeNumber(lines, cache.nextAt);
    cache.nextAt += qsizetype(takeNumber(lines, cache.nextAt));
  }
  return lines;
}

bool LogReceivedLines::appendReceived(QString& to, int line, QStringView shown,
                                      ReadCache& cache) const {
  const QByteArrayView lines = linesFrom(line, cache);
  const auto shownLength = qsizetype(takeNumber(lines, cache.nextAt));
  const auto packedLength = qsizetype(takeNumber(lines, cache.nextAt));
  const QByteArrayView packed = lines.sliced(cache.nextAt, packedLength);
  cache.nextAt += packedLength;
  ++cache.nextLine;
  if (shownLength != shown.size()) return false;
  if (packed.isEmpty()) {
    to += shown;
    to += u'\r';
  } else {
    appendUnpacked(to, packed);
  }
  return true;
}
