// The write journal: one append-only file per run in the journal folder, one JSON object a line,
// on the disk (fsync) before append() returns. The process writing a run holds its file's lock
// (flock) for as long as it lives, so a file whose lock can be taken belongs to a run whose
// process has ended.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class RunJournal {
 public:
  RunJournal() = default;
  ~RunJournal() { close(); }
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;

  // Creates the file `path` (and its folder) and takes its lock; false, with the reason in plain
  // words, when it cannot.
  bool create(const QString& path, QString* problem);

  enum class Claim {
    Taken,    // ours, and its process has ended: the lock is held until close()
    Live,     // another process holds its lock
    NotOurs,  // a link, a folder, another user's file: never opened for writing
    Failed,   // it could not be opened now (e.g. no descriptor free): try again later
  };
  // Takes the lock of an existing file without waiting and without following a link.
  Claim claim(const QString& path, QString* problem);

  enum class Contents {
    Records,  // whole records, in order (a last line cut short by a crash is left out)
    Empty,    // not one whole record: the run never reached a programming call
    Damaged,  // a whole line that is no record, or no start record first
    Failed,   // it could not be read now: try again later
  };
  // The records of the claimed file.
  Contents read(QList<QJsonObject>* records, QString* problem) const;
  // Appends one record and waits until it is on the disk; false, with the reason, when it is not.
  bool append(const QJsonObject& record, QString* problem);
  // Removes the claimed file while holding its lock.
  bool remove();
  // Renames the claimed file to `<name>.damaged`, where no scan takes it up again.
  bool moveAside(QString* newPath);
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const QString& path() const { return m_path; }

  // The names in `folder` that look like journal files (of any kind), oldest run first (their
  // names begin with the run's start).
  static QStringList files(const QString& folder);
  // The file name of a run begun at `started` (UTC) with the id `runId`.
  static QString fileName(const QString& started, const QString& runId);

 private:
  int m_fd = -1;
  QString m_path;
};
