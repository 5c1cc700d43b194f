// The face of the history that the engine calls: each record on the disk in the run's journal
// before the call returns, then handed to the store worker.
#include "history/JournalledHistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QUuid>

#include "history/JournalThread.h"
#include "history/StoreWorker.h"
#include "history/record/DeviceRecord.h"

namespace {

// Gives each run an id and numbers its records, then passes each record both to the journal thread
// and to the store worker. beginRun() waits for the first record to reach the disk; later ones are
// only queued, and waitUntilJournalled() is the call that waits for them. The current run's id and
// last number are the shared state: beginRun() sets them, updateDevice() relies on them, and
// endRun() clears the id.
QString journalText(const char* text) {
  return QCoreApplication::translate("JournalledHistory", text);
}

// Whole seconds in UTC, so that times written in different zones compare as text: 12:30:00 at
// +02:00 becomes 10:30:00Z on the same day.
QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

QJsonArray rows(const QList<DeviceResult>& devices) {
  QJsonArray array;
  for (const DeviceResult& device : devices) array.append(journalRecord(device));
  return array;
}

}  // namespace

QString JournalledHistory::machineIdentity() {
  // Read once and kept for the life of the process. If the file cannot be opened the identity is
  // empty, and beginRun() then leaves "machine" out of the record.
  static const QString identity = [] {
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readLine(64).trimmed());
  }();
  return identity;
}

// The journal thread reports through a raw pointer to the worker, so the worker must outlive that
// thread.
JournalledHistory::JournalledHistory(StoreAddress store, QString journalFolder, QString bench,
                                     QString machine, bool recordRequired)
    : m_writer(std::make_unique<StoreWorker>(std::move(store), std::move(journalFolder),
                                             std::move(bench), std::move(machine))),
      m_journal(std::make_unique<JournalThread>(
          [writer = m_writer.get()](const QString& problem) { writer->tellJournal(problem); })),
      m_required(recordRequired) {}

JournalledHistory::~JournalledHistory() = default;

const StoreAddress& JournalledHistory::store() const { return m_writer->m_address; }
const QString& JournalledHistory::journalFolder() const { return m_writer->m_folder; }
QString JournalledHistory::location() const { return m_writer->m_address.text; }
bool JournalledHistory::recordRequired() const { return m_required; }

void JournalledHistory::setUnavailableReport(std::function<void(const QString&)> report) {
  m_writer->m_report = std::move(report);
}

bool JournalledHistory::waitUntilWritten(std::chrono::milliseconds timeout) {
  return m_writer->waitUntilWritten(timeout);
}

void JournalledHistory::waitUntilJournalled() { m_journal->waitUntilWritten(); }

void JournalledHistory::finish() {
  // The journal goes first, because its remaining jobs may still report a problem through the
  // worker. Reports are delivered last, so that those raised up to the stop are included.
  m_journal->waitUntilWritten();
  m_writer->stop();
  m_writer->deliverReports();
}

quint64 JournalledHistory::failedTries() const { return m_writer->failedTries(); }

void JournalledHistory::startUp(RunLock& lock) {
  if (RunJournal::files(m_writer->m_folder).isEmpty()) return;
  // Taken before the lock is tried, so that a run starting after the lock is let go does not count
  // as begun earlier.
  const QString now = timeText(QDateTime::currentDateTimeUtc());
  // While the lock is free, every run that began before now has ended, one way or another.
  const bool settle = lock.tryLock().state == RunLockResult::Taken;
  // The lock serves only as a test that no run is under way, so it is given back at once.
  if (settle) lock.unlock();
  StoreWorker* writer = m_writer.get();
  m_writer->requestScan(settle, now, {}, [writer](int runs) {
    if (runs > 0 && writer->m_report)
      writer->m_report(QCoreApplication::translate(
          "JournalledHistory",
          "%n earlier update(s) never finished: the program ended part-way. The update history "
          "marks them as interrupted.",
          nullptr, runs));
  });
}

QString JournalledHistory::beginRun(const QDateTime& started, const QString& folder,
                                    const QList<DeviceResult>& devices) {
  m_runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The begin record is number 1; journal() counts up before each use, so the next record is
  // number 2.
  m_seq = 1;
  const QString start = timeText(started);
  QJsonObject record{{QStringLiteral("seq"), m_seq},
                     {QStringLiteral("kind"), QStringLiteral("begin")},
                     {QStringLiteral("run"), m_runId},
                     {QStringLiteral("started"), start},
                     {QStringLiteral("folder"), folder},
                     {QStringLiteral("bench"), m_writer->m_bench},
                     {QStringLiteral("program_version"), QCoreApplication::applicationVersion()},
                     {QStringLiteral("devices"), rows(devices)}};
  if (!m_writer->m_machine.isEmpty()) record.insert(QStringLiteral("machine"), m_writer->m_machine);
  QString problem;
  const QString path = m_writer->m_folder + u'/' + RunJournal::fileName(start, m_runId);
  const bool journalled = m_journal->create(path, record, &problem);
  // The worker gets the run even when the journal failed; the empty path then tells it that there
  // is no file.
  m_writer->addRun(m_runId, journalled ? path : QString(), record);
  if (journalled) return {};
  // Without the journal only the store can keep the run: it must take its start now.
  const QString storeProblem = m_writer->waitForStart(m_runId, kFirstRecordTime);
  // An empty text means that the store took the start, so the run may go on and the journal's
  // problem is reported rather than returned.
  if (storeProblem.isEmpty()) {
    // The store has it; only a crash before the end would lose the rest.
    m_writer->tellJournal(problem);
    return {};
  }
  // Neither place has the start, so the caller gets both reasons. The run id stays set: later
  // records still go to the worker, while the journal thread drops them because its file is
  // closed.
  return journalText(
             QT_TRANSLATE_NOOP("JournalledHistory", "the journal cannot be written (%1), and %2"))
      .arg(problem, storeProblem);
}

void JournalledHistory::journal(QJsonObject record, bool ends) {
  // Outside a run there is nothing to add to, so the record is dropped without a word.
  if (m_runId.isEmpty()) return;
  // Numbered before it is handed on, so the journal and the store see the same number for the same
  // record.
  record.insert(QStringLiteral("seq"), ++m_seq);
  m_journal->append(record);
  m_writer->addRecord(m_runId, record, ends);
}

void JournalledHistory::updateDevice(int position, const DeviceResult& device) {
  journal({{QStringLiteral("kind"), QStringLiteral("device")},
           {QStringLiteral("position"), position},
           {QStringLiteral("device"), journalRecord(device)}},
          false);
}

void JournalledHistory::endRun(const QList<DeviceResult>& devices) {
  // An end without a begin still leaves a complete run: a begin record with no folder or devices
  // as number 1, then this end as number 2.
  if (m_runId.isEmpty()) beginRun(QDateTime::currentDateTimeUtc(), {}, {});
  journal({{QStringLiteral("kind"), QStringLiteral("end")},
           {QStringLiteral("ended"), timeText(QDateTime::currentDateTimeUtc())},
           {QStringLiteral("devices"), rows(devices)}},
          true);
  // From here updateDevice() does nothing until the next beginRun().
  m_runId.clear();
}

void JournalledHistory::markInterruptedRuns(std::function<void(int)> done) {
  // Unlike startUp(), this always asks for settling and does not try the lock. The current run's
  // id goes along so that the run under way can be told from the interrupted ones; it is empty
  // between runs.
  m_writer->requestScan(true, timeText(QDateTime::currentDateTimeUtc()), m_runId, std::move(done));
}
