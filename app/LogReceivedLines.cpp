// The packing, compressing and reading back of the log's lines as received.
#include "app/LogReceivedLines.h"

#include <algorithm>

namespace {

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
    putNumber(out, quint32(kept));
    putNumber(out, quint32(tail));
    putNumber(out, quint32(changed.size()));
    for (const QChar c : changed) putNumber(out, c.unicode());
    before = part;
    if (end == line.size()) break;
    start = end + 1;
  }
}

void appendUnpacked(QString& all, QByteArrayView packed) {
  QString before;
  for (qsizetype at = 0; at < packed.size();) {
    const qsizetype kept = takeNumber(packed, at);
    const qsizetype tail = takeNumber(packed, at);
    const qsizetype changed = takeNumber(packed, at);
    QString part;
    part.reserve(kept + changed + tail);
    part += QStringView(before).first(kept);
    for (qsizetype i = 0; i < changed; ++i) part += QChar(char16_t(takeNumber(packed, at)));
    part += QStringView(before).last(tail);
    all += part;
    if (at < packed.size()) all += u'\r';
    before = std::move(part);
  }
}

}  // namespace

int LogReceivedLines::add(QStringView received, qsizetype shownLength) {
  m_lines.push_back({m_packingStart + m_packing.size(), shownLength});
  pack(m_packing, received);  // never empty: each part packs to three numbers at least
  closeSetIfFull();
  return int(m_lines.size() - 1);
}

int LogReceivedLines::addEndingWithCr(qsizetype shownLength) {
  m_lines.push_back({m_packingStart + m_packing.size(), shownLength});
  return int(m_lines.size() - 1);
}

void LogReceivedLines::closeSetIfFull() {
  constexpr qsizetype kCompressedTogether = 64 * 1024;
  if (m_packing.size() < kCompressedTogether) return;
  QByteArray compressed = qCompress(m_packing, 9);
  compressed.squeeze();  // the compression leaves room for the worst case
  m_compressedSets.append(std::move(compressed));
  m_setStarts.append(m_packingStart);
  m_packingStart += m_packing.size();
  m_packing = QByteArray();
}

QByteArrayView LogReceivedLines::packedLine(int line, ReadCache& cache) const {
  const qsizetype start = m_lines[size_t(line)].start;
  const qsizetype end = size_t(line) + 1 < m_lines.size() ? m_lines[size_t(line) + 1].start
                                                          : m_packingStart + m_packing.size();
  if (start >= m_packingStart)
    return QByteArrayView(m_packing).sliced(start - m_packingStart, end - start);
  const qsizetype set =
      std::upper_bound(m_setStarts.cbegin(), m_setStarts.cend(), start) - m_setStarts.cbegin() - 1;
  if (cache.set != set) {
    cache.uncompressed = qUncompress(m_compressedSets[set]);
    cache.set = set;
  }
  return QByteArrayView(cache.uncompressed).sliced(start - m_setStarts[set], end - start);
}

void LogReceivedLines::appendReceived(QString& to, int line, QStringView shown,
                                      ReadCache& cache) const {
  const QByteArrayView packed = packedLine(line, cache);
  if (packed.isEmpty()) {
    to += shown;
    to += u'\r';
  } else {
    appendUnpacked(to, packed);
  }
}
