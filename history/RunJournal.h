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
  // Takes the lock of an existing file without waiting; false when another process holds it (its
  // run is live) or it cannot be opened.
  bool claim(const QString& path);
  // Appends one record and waits until it is on the disk; false, with the reason, when it is not.
  bool append(const QJsonObject& record, QString* problem);
  // Removes the file while holding its lock.
  bool remove();
  void close();
  bool isOpen() const { return m_fd >= 0; }
  const QString& path() const { return m_path; }

  // The records of the file at `path`, in order; a last line cut short by a crash is left out.
  static QList<QJsonObject> read(const QString& path);
  // The journal files in `folder`, oldest run first (their names begin with the run's start).
  static QStringList files(const QString& folder);
  // The file name of a run begun at `started` (UTC) with the id `runId`.
  static QString fileName(const QString& started, const QString& runId);

 private:
  int m_fd = -1;
  QString m_path;
};
