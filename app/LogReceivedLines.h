// The log's closed lines that its document shows otherwise than they were received, kept
// compactly beside the document for saving.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <deque>

// Lines are added in the order they close and named by their number, which the document keeps
// in the first block of each line (QTextBlock::userState). A line is kept as what each part
// between two carriage returns changes in the part before; the lines are compressed together in
// sets, since the lines of one program's output repeat one another.
class LogReceivedLines {
 public:
  // A line received as `received`, shown as `shownLength` characters; returns its number.
  int add(QStringView received, qsizetype shownLength);
  // A line received as its shown text and one carriage return: nothing but its length is kept.
  int addEndingWithCr(qsizetype shownLength);

  qsizetype shownLength(int line) const { return m_lines[size_t(line)].shownLength; }
  // The set last uncompressed while reading lines; lines read in the order they were added
  // have each set uncompressed once.
  struct ReadCache {
    qsizetype set = -1;
    QByteArray uncompressed;
  };
  // Appends the line as received, given its shown text.
  void appendReceived(QString& to, int line, QStringView shown, ReadCache& cache) const;

 private:
  struct Line {
    qsizetype start;  // in all lines packed one after the other; a line ending with a CR packs
                      // to nothing
    qsizetype shownLength;
  };
  QByteArrayView packedLine(int line, ReadCache& cache) const;
  void closeSetIfFull();

  std::deque<Line> m_lines;  // grows by blocks of its own: no slack beyond one
  QList<QByteArray> m_compressedSets;
  QList<qsizetype> m_setStarts;  // where each compressed set starts in all lines packed
  QByteArray m_packing;          // the lines after the last compressed set
  qsizetype m_packingStart = 0;
};
