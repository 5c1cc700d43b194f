// Taking up the journal files that ended processes left: each file read and let go at once,
// never through a link; a file that is no journal set aside as <name>.damaged; what is not this
// user's own journal file named once and left alone.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <set>
#include <vector>

class JournalScan {
 public:
  // A run an ended process left in the journal.
  struct Run {
    QString id;
    QString path;
    QList<QJsonObject> records;
    bool ended = false;
  };
  struct Found {
    std::vector<Run> runs;
    int settled = 0;     // runs given an "interrupted" record
    bool again = false;  // a file could not be opened or read now: scan again later
  };

  // `say` hears, in plain words, what is set aside or left alone, each once for this object;
  // `journalProblem` hears why an "interrupted" record could not be appended.
  JournalScan(QString folder, std::function<void(const QString&)> say,
              std::function<void(const QString&)> journalProblem);

  // The files of the folder that no live process holds and `skip` does not name, oldest first;
  // with `settle`, those that never ended get an "interrupted" record first. No file is kept
  // open.
  Found scan(bool settle, const std::function<bool(const QString& path)>& skip);

 private:
  void leaveAlone(const QString& path, const QString& why);

  QString m_folder;
  std::function<void(const QString&)> m_say;
  std::function<void(const QString&)> m_journalProblem;
  std::set<QString> m_named;
};
