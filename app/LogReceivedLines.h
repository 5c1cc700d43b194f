// The log's closed lines that its document shows otherwise than they were received, kept
// compactly beside the document for saving.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Lines are added in the order they close and named by their number, which the document keeps
// in the first block of each line (QTextBlock::userState). A line is kept as its shown length
// and what each part between two carriage returns changes in the part before; the lines are
// compressed together in sets, since the lines of one program's output repeat one another.
// Nothing is kept per line beside that.
class LogReceivedLines {
 public:
  // A line received as `received`, shown as `shownLength` characters; returns its number.
  int add(QStringView received, qsizetype shownLength);
  // A line received as its shown text and one carriage return: only its length is kept.
  int addEndingWithCr(qsizetype shownLength);

  // Where reading stopped; lines read in the order they were added are found without a search
  // and each set is uncompressed once.
  struct ReadCache {
    qsizetype set = -1;  // the set uncompressed, or -1 for the lines not yet compressed
    QByteArray uncompressed;
    int nextLine = -1;
    qsizetype nextAt = 0;
  };
  // Appends the line as received, when `shown` has the length the line was shown with; false,
  // appending nothing, when the user has edited the line.
  bool appendReceived(QString& to, int line, QStringView shown, ReadCache& cache) const;

 private:
  int startLine(qsizetype shownLength);
  void closeSetIfFull();
  QByteArrayView linesFrom(int line, ReadCache& cache) const;

  struct Set {
    int firstLine;
    QByteArray compressed;
  };
  QList<Set> m_sets;
  QByteArray m_packing;  // the lines after the last set
  int m_packingFirstLine = 0;
  int m_lines = 0;
};
