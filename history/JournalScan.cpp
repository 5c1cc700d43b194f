// Reading the journal files of ended processes, each on its own and let go at once.
#include "history/JournalScan.h"

#include <QCoreApplication>

#include "history/RunJournal.h"
#include "platform/LogCategories.h"

namespace {

// Goes once through the journal folder and sorts each file by what claiming and reading it gives:
// a readable one becomes a run for the caller, an empty one is removed, a damaged one is moved
// aside, and one that fails for now only sets the flag asking for another scan. With settling on,
// a run lacking its last record gets one before it is handed over. The set of named paths outlives
// a scan, so a file left alone is neither opened nor reported again by the same object.
QString scanText(const char* text) {
  return QCoreApplication::translate("JournalledHistory", text);
}

// An "interrupted" record counts as an end too, so a run settled by an earlier scan does not get a
// second one.
bool isEnd(const QJsonObject& record) {
  const QString kind = record.value(QStringLiteral("kind")).toString();
  return kind == u"end" || kind == u"interrupted";
}

}  // namespace

JournalScan::JournalScan(QString folder, std::function<void(const QString&)> say,
                         std::function<void(const QString&)> journalProblem)
    : m_folder(std::move(folder)),
      m_say(std::move(say)),
      m_journalProblem(std::move(journalProblem)) {}

void JournalScan::leaveAlone(const QString& path, const QString& why) {
  if (!m_named.insert(path).second) return;
  m_say(scanText(QT_TRANSLATE_NOOP("JournalledHistory",
                                   "%1 in the update history's journal is left alone: %2."))
            .arg(path, why));
}

JournalScan::Found JournalScan::scan(bool settle, const std::function<bool(const QString&)>& skip) {
  Found found;
  for (const QString& name : RunJournal::files(m_folder)) {
    const QString path = m_folder + u'/' + name;
    if (m_named.count(path) != 0 || skip(path)) continue;
    // Made anew in each turn of the loop, so one file's object is gone before the next file is
    // claimed.
    RunJournal file;
    QString problem;
    switch (file.claim(path, &problem)) {
      case RunJournal::Claim::Taken:
        break;
      case RunJournal::Claim::Live:
        continue;
      case RunJournal::Claim::NotOurs:
        leaveAlone(path, scanText(QT_TRANSLATE_NOOP(
                             "JournalledHistory",
                             "it is not a journal file of this user (a link, a folder or "
                             "another user's file)")));
        continue;
      case RunJournal::Claim::Failed:
        qCDebug(lcHistory) << "a journal file cannot be opened now:" << path << problem;
        // The path is not put in m_named, so the next scan tries this file again.
        found.again = true;
        continue;
    }
    Run run;
    run.path = path;
    switch (file.read(&run.records, &problem)) {
      case RunJournal::Contents::Records:
        break;
      case RunJournal::Contents::Empty:
        // Without its first record the run never reached a programming call.
        qCDebug(lcHistory) << "an empty journal file is removed:" << path;
        file.remove();
        continue;
      case RunJournal::Contents::Damaged: {
        QString aside;
        if (file.moveAside(&aside))
          m_say(scanText(QT_TRANSLATE_NOOP("JournalledHistory",
                                           "The journal file %1 cannot be read as a journal; it "
                                           "is kept as %2 and is not "
                                           "sent to the update history."))
                    .arg(path, aside));
        else
          leaveAlone(path, scanText(QT_TRANSLATE_NOOP("JournalledHistory",
                                                      "it cannot be read as a journal")));
        continue;
      }
      case RunJournal::Contents::Failed:
        qCDebug(lcHistory) << "a journal file cannot be read now:" << path << problem;
        found.again = true;
        continue;
    }
    run.id = run.records.first().value(QStringLiteral("run")).toString();
    run.ended = isEnd(run.records.last());
    if (!run.ended && settle) {
      // Records are numbered from 1, so the next number is the count plus one: after three records
      // this one gets 4.
      const QJsonObject interrupted{{QStringLiteral("seq"), run.records.size() + 1},
                                    {QStringLiteral("kind"), QStringLiteral("interrupted")}};
      // The disk comes first: if the append fails, the run is still handed over, but as not ended
      // and not counted as settled.
      if (file.append(interrupted, &problem)) {
        run.records.append(interrupted);
        run.ended = true;
        ++found.settled;
      } else {
        m_journalProblem(problem);
      }
    }
    found.runs.push_back(std::move(run));
  }
  return found;
}
