// The journal's writer thread: the runs not yet acknowledged by the store, applied in order and
// removed from the journal once a run has ended and the store holds all of it.
#include "history/JournalledHistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QObject>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "history/HistoryStore.h"
#include "history/record/DeviceRecord.h"
#include "platform/LogCategories.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the writer waits before it tries the store again, and after how long of another
// program holding it the log hears about it.
constexpr auto kBusyPause = 100ms;
constexpr auto kDownPause = 2s;
constexpr auto kBusyReportAfter = 5s;

QString journalText(const char* text) {
  return QCoreApplication::translate("JournalledHistory", text);
}

QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

QJsonArray rows(const QList<DeviceResult>& devices) {
  QJsonArray array;
  for (const DeviceResult& device : devices) array.append(journalRecord(device));
  return array;
}

bool isEnd(const QJsonObject& record) {
  const QString kind = record.value(QStringLiteral("kind")).toString();
  return kind == u"end" || kind == u"interrupted";
}

}  // namespace

class JournalledHistory::Writer {
 public:
  // A run whose records the store has not all acknowledged.
  struct Run {
    QString id;
    QString path;  // empty when its journal file could not be written
    QList<QJsonObject> records;
    qsizetype applied = 0;
    bool ended = false;
    // Another (ended) process's run: its file's lock, held while this writer works on it.
    std::unique_ptr<RunJournal> claim;
  };

  Writer(StoreAddress store, QString folder, QString bench)
      : m_address(std::move(store)), m_folder(std::move(folder)), m_bench(std::move(bench)) {}

  ~Writer() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_deadline = Clock::now() + kDrainTime;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
      std::unique_lock lock(m_mutex);
      // A call to a server that stopped answering is broken off at the deadline.
      if (!m_changed.wait_until(lock, m_deadline, [&] { return m_finished; }) && m_store)
        m_store->interrupt();
      lock.unlock();
      m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    if (m_done < m_asked)
      qCWarning(lcHistory).noquote()
          << journalText(
                 QT_TRANSLATE_NOOP(
                     "JournalledHistory",
                     "The update history could not all be written to %1; what is missing waits in "
                     "%2, and the next start of zorvaflash_gui or zorvaflash-update writes it."))
                 .arg(m_address.text, m_folder);
  }

  // The caller's run: a new one, or a record of the last one.
  void addRun(const QString& id, const QString& path, const QJsonObject& begin) {
    auto run = std::make_shared<Run>();
    run->id = id;
    run->path = path;
    run->records.append(begin);
    std::lock_guard lock(m_mutex);
    if (!path.isEmpty()) m_ownPaths.insert(path);
    m_runs.push_back(std::move(run));
    wake();
  }
  void addRecord(const QString& id, const QJsonObject& record, bool ends) {
    std::lock_guard lock(m_mutex);
    for (const auto& run : m_runs)
      if (run->id == id && !run->claim) {
        run->records.append(record);
        run->ended = ends;
        wake();
        return;
      }
  }
  // Takes up the journal's files of ended processes; with `settle`, also marks their runs (and
  // the store's runs of this bench begun before `before`) that never ended.
  void requestScan(bool settle, const QString& before, const QString& live,
                   std::function<void(int)> done) {
    std::lock_guard lock(m_mutex);
    m_scan = true;
    if (settle) m_settles.push_back({before, live, std::move(done)});
    wake();
  }

  bool waitUntilWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    const quint64 target = m_asked;
    return m_changed.wait_for(lock, timeout, [&] { return m_done >= target; });
  }

  // Runs `call` on the thread that made this history, where its callbacks belong.
  void onOwnerThread(std::function<void()> call) {
    QMetaObject::invokeMethod(&m_owner, std::move(call), Qt::QueuedConnection);
  }

  // Once per history: the log must not fill with the same complaint run after run. The
  // database's own words go to the trace only.
  void tell(const QString& why, const QString& detail = {}) {
    if (m_told.exchange(true)) {
      qCDebug(lcHistory) << why << detail;
      return;
    }
    qCWarning(lcHistory).noquote() << why;
    if (!detail.isEmpty()) qCDebug(lcHistory).noquote() << detail;
    onOwnerThread([this, why] {
      if (m_report) m_report(why);
    });
  }

  const StoreAddress m_address;
  const QString m_folder;
  const QString m_bench;
  // Set and read on the owner's thread only.
  std::function<void(const QString&)> m_report;

 private:
  struct Settle {
    QString before;
    QString live;
    std::function<void(int)> done;
  };

  // With the mutex held.
  void wake() {
    ++m_asked;
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
  }

  void run() {
    Clock::time_point busySince{};
    for (;;) {
      quint64 target = 0;
      bool scan = false;
      std::deque<Settle> settles;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done < m_asked || m_stopping; });
        if (m_done >= m_asked) break;
        if (m_stopping && Clock::now() >= m_deadline) break;
        target = m_asked;
        scan = std::exchange(m_scan, false);
        settles.swap(m_settles);
      }
      // Counted until the settles are done, which may take several tries.
      if (scan) m_marked += takeUpEndedProcesses(!settles.empty());
      HistoryStore::Result result = applyRuns();
      for (const Settle& settle : settles) {
        if (result.kind != HistoryStore::Result::Done) break;
        int stale = 0;
        result = store().settleUnfinished(m_bench, settle.before, settle.live, &stale);
        m_marked += stale;
      }
      if (result.kind == HistoryStore::Result::Done) {
        busySince = {};
        int marked = std::exchange(m_marked, 0);
        if (marked > 0) qCDebug(lcHistory) << "marked" << marked << "runs interrupted";
        // The first asker hears of every run marked; a later one finds none left.
        for (const Settle& settle : settles) {
          if (settle.done) onOwnerThread([done = settle.done, marked] { done(marked); });
          marked = 0;
        }
        std::lock_guard lock(m_mutex);
        m_done = std::max(m_done, target);
        m_changed.notify_all();
        continue;
      }
      // Tried again later, settles included: nothing is dropped.
      {
        std::lock_guard lock(m_mutex);
        for (auto it = settles.rbegin(); it != settles.rend(); ++it)
          m_settles.push_front(std::move(*it));
      }
      const auto now = Clock::now();
      if (result.kind == HistoryStore::Result::Busy) {
        if (busySince == Clock::time_point{}) busySince = now;
        if (now - busySince >= kBusyReportAfter)
          tell(journalText(
                   QT_TRANSLATE_NOOP(
                       "JournalledHistory",
                       "The update history %1 is in use by another program; the results wait in %2 "
                       "and are written to it when it is free."))
                   .arg(m_address.text, m_folder));
      } else {
        busySince = {};
        // Opened afresh for the next try: the server may be back, the file mended.
        store().close();
        tell(journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                           "The update history cannot be written to %1 now: %2. "
                                           "The results wait in %3 and "
                                           "are written to it as soon as it can be."))
                 .arg(m_address.text, result.why, m_folder),
             result.detail);
      }
      std::unique_lock lock(m_mutex);
      // At the end only another program's hold is worth waiting for: it is let go in moments.
      if (m_stopping && (now >= m_deadline || result.kind != HistoryStore::Result::Busy)) break;
      m_changed.wait_for(lock, result.kind == HistoryStore::Result::Busy ? kBusyPause : kDownPause,
                         [&] { return m_stopping && Clock::now() >= m_deadline; });
    }
    std::unique_ptr<HistoryStore> store;
    {
      std::lock_guard lock(m_mutex);
      store = std::move(m_store);
      m_finished = true;
    }
    m_changed.notify_all();
    store.reset();  // the connection belongs to this thread
  }

  // Made on the writer's thread; the pointer is guarded by the mutex, which the destructor
  // takes to interrupt it.
  HistoryStore& store() {
    if (!m_store) {
      std::unique_ptr<HistoryStore> made = HistoryStore::create(m_address);
      std::lock_guard lock(m_mutex);
      m_store = std::move(made);
    }
    return *m_store;
  }

  // The journal files that no live process holds: added to the runs to apply; with `settle`,
  // those that never ended get an "interrupted" record first. Returns how many did.
  int takeUpEndedProcesses(bool settle) {
    int settled = 0;
    for (const QString& name : RunJournal::files(m_folder)) {
      const QString path = m_folder + u'/' + name;
      {
        std::lock_guard lock(m_mutex);
        if (m_ownPaths.count(path) != 0 || m_claimedPaths.count(path) != 0) continue;
      }
      auto run = std::make_shared<Run>();
      run->claim = std::make_unique<RunJournal>();
      if (!run->claim->claim(path)) continue;  // its process is alive
      run->path = path;
      run->records = RunJournal::read(path);
      // Without its first record the run never reached a programming call.
      if (run->records.isEmpty() ||
          run->records.first().value(QStringLiteral("kind")).toString() != u"begin") {
        qCDebug(lcHistory) << "an empty journal file is removed:" << path;
        run->claim->remove();
        continue;
      }
      run->id = run->records.first().value(QStringLiteral("run")).toString();
      run->ended = isEnd(run->records.last());
      if (!run->ended && settle) {
        const QJsonObject interrupted{{QStringLiteral("seq"), run->records.size() + 1},
                                      {QStringLiteral("kind"), QStringLiteral("interrupted")}};
        QString problem;
        if (run->claim->append(interrupted, &problem)) {
          run->records.append(interrupted);
          run->ended = true;
          ++settled;
        } else {
          tell(journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                             "The update history's journal cannot be written: %1."))
                   .arg(problem));
        }
      }
      std::lock_guard lock(m_mutex);
      m_claimedPaths.insert(path);
      // Older runs first: they began before this program's own.
      auto position = m_runs.begin();
      while (position != m_runs.end() && (*position)->claim) ++position;
      m_runs.insert(position, std::move(run));
    }
    return settled;
  }

  // Applies every run's unapplied records, in order and in one transaction.
  HistoryStore::Result applyRuns() {
    std::vector<std::pair<std::shared_ptr<Run>, qsizetype>> batch;
    QList<HistoryStore::RunRecords> pending;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& run : m_runs) {
        const qsizetype count = run->records.size() - run->applied;
        // A claimed file is let go (or removed) even when it holds nothing new.
        if (count == 0 && !run->claim) continue;
        batch.emplace_back(run, count);
        if (count > 0) pending.append({run->id, run->records.mid(run->applied)});
      }
    }
    if (!pending.isEmpty())
      if (HistoryStore::Result applied = store().apply(pending);
          applied.kind != HistoryStore::Result::Done)
        return applied;
    std::lock_guard lock(m_mutex);
    for (const auto& [run, count] : batch) {
      run->applied += count;
      // A run that has ended and is all in the store leaves the journal; an unfinished run of
      // an ended process stays in it, for the start that settles it.
      const bool finished = run->ended && run->applied == run->records.size();
      if (finished && !run->path.isEmpty()) {
        if (run->claim)
          run->claim->remove();
        else
          QFile::remove(run->path);
      }
      if (finished || run->claim) {
        m_claimedPaths.erase(run->path);
        std::erase(m_runs, run);
      }
    }
    return {};
  }

  // Lives on the owner's thread; calls queued to it are dropped when the history goes.
  QObject m_owner;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<Run>> m_runs;
  std::deque<Settle> m_settles;
  std::set<QString> m_ownPaths;
  std::set<QString> m_claimedPaths;
  bool m_scan = false;
  quint64 m_asked = 0;
  quint64 m_done = 0;
  bool m_stopping = false;
  bool m_finished = false;  // the thread has left its loop
  Clock::time_point m_deadline;
  std::thread m_thread;
  std::atomic<bool> m_told{false};

  // The writer thread's own.
  std::unique_ptr<HistoryStore> m_store;
  int m_marked = 0;
};

JournalledHistory::JournalledHistory(StoreAddress store, QString journalFolder, QString bench)
    : m_writer(
          std::make_unique<Writer>(std::move(store), std::move(journalFolder), std::move(bench))) {}

JournalledHistory::~JournalledHistory() = default;

const StoreAddress& JournalledHistory::store() const { return m_writer->m_address; }
const QString& JournalledHistory::journalFolder() const { return m_writer->m_folder; }
QString JournalledHistory::location() const { return m_writer->m_address.text; }

void JournalledHistory::setUnavailableReport(std::function<void(const QString&)> report) {
  m_writer->m_report = std::move(report);
}

bool JournalledHistory::waitUntilWritten(std::chrono::milliseconds timeout) {
  return m_writer->waitUntilWritten(timeout);
}

void JournalledHistory::startUp(RunLock& lock) {
  if (RunJournal::files(m_writer->m_folder).isEmpty()) return;
  const QString now = timeText(QDateTime::currentDateTimeUtc());
  // While the lock is free, every run that began before now has ended, one way or another.
  const bool settle = lock.tryLock().state == RunLockResult::Taken;
  if (settle) lock.unlock();
  Writer* writer = m_writer.get();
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
  m_seq = 1;
  const QString start = timeText(started);
  const QJsonObject record{
      {QStringLiteral("seq"), m_seq},
      {QStringLiteral("kind"), QStringLiteral("begin")},
      {QStringLiteral("run"), m_runId},
      {QStringLiteral("started"), start},
      {QStringLiteral("folder"), folder},
      {QStringLiteral("bench"), m_writer->m_bench},
      {QStringLiteral("program_version"), QCoreApplication::applicationVersion()},
      {QStringLiteral("devices"), rows(devices)}};
  QString problem;
  const QString path = m_writer->m_folder + u'/' + RunJournal::fileName(start, m_runId);
  if (!m_file.create(path, &problem) || !m_file.append(record, &problem)) {
    // The store may still get it; only a crash before then would lose it.
    m_writer->tell(
        journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                      "The update history's journal cannot be written: %1."))
            .arg(problem));
    m_file.close();
  }
  m_writer->addRun(m_runId, m_file.isOpen() ? path : QString(), record);
  return m_runId;
}

void JournalledHistory::journal(QJsonObject record, bool ends) {
  if (m_runId.isEmpty()) return;
  record.insert(QStringLiteral("seq"), ++m_seq);
  QString problem;
  if (m_file.isOpen() && !m_file.append(record, &problem)) {
    m_writer->tell(
        journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                      "The update history's journal cannot be written: %1."))
            .arg(problem));
    m_file.close();
  }
  m_writer->addRecord(m_runId, record, ends);
}

void JournalledHistory::updateDevice(int position, const DeviceResult& device) {
  journal({{QStringLiteral("kind"), QStringLiteral("device")},
           {QStringLiteral("position"), position},
           {QStringLiteral("device"), journalRecord(device)}},
          false);
}

void JournalledHistory::endRun(const QList<DeviceResult>& devices) {
  if (m_runId.isEmpty()) beginRun(QDateTime::currentDateTimeUtc(), {}, {});
  journal({{QStringLiteral("kind"), QStringLiteral("end")},
           {QStringLiteral("ended"), timeText(QDateTime::currentDateTimeUtc())},
           {QStringLiteral("devices"), rows(devices)}},
          true);
  m_runId.clear();
}

void JournalledHistory::markInterruptedRuns(std::function<void(int)> done) {
  m_writer->requestScan(true, timeText(QDateTime::currentDateTimeUtc()), m_runId, std::move(done));
}
