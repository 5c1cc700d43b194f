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

#include <unistd.h>

#include "history/HistoryStore.h"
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

QJsonValue textOrNull(const QString& value) {
  return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// A device as its row stores it: unknown values stay unknown.
QJsonObject row(const DeviceResult& device) {
  const bool returned = device.programmingReturned();
  const bool found = device.afterRestart == AfterRestart::Found;
  return {
      {QStringLiteral("device"), device.name},
      {QStringLiteral("serial"), device.serial},
      {QStringLiteral("device_index"), device.deviceIndex},
      {QStringLiteral("driver"), device.driverName},
      {QStringLiteral("firmware_before"), textOrNull(device.firmwareBefore)},
      {QStringLiteral("package"), textOrNull(device.tag)},
      {QStringLiteral("outcome"), device.outcomeKey()},
      {QStringLiteral("library_code"), returned ? QJsonValue(device.libraryCode) : QJsonValue()},
      {QStringLiteral("firmware_after"), found ? textOrNull(device.firmwareAfter) : QJsonValue()}};
}

QJsonArray rows(const QList<DeviceResult>& devices) {
  QJsonArray array;
  for (const DeviceResult& device : devices) array.append(row(device));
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
    // Another (ended) process's run, taken up from the journal.
    bool foreign = false;
  };

  Writer(StoreAddress store, QString folder, QString bench, QString machine)
      : m_address(std::move(store)),
        m_folder(std::move(folder)),
        m_bench(std::move(bench)),
        m_machine(std::move(machine)) {}

  ~Writer() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_deadline = Clock::now() + kDrainTime;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    if (m_done >= m_asked) return;
    // Only what is in a journal file waits; a run whose file could not be written is lost.
    const bool unkept = std::any_of(m_runs.begin(), m_runs.end(), [](const auto& run) {
      return run->path.isEmpty() && run->applied < run->records.size();
    });
    if (unkept)
      qCWarning(lcHistory).noquote()
          << journalText(
                 QT_TRANSLATE_NOOP(
                     "JournalledHistory",
                     "The update history could not all be written to %1, and the journal could not "
                     "keep it: the last update is not recorded."))
                 .arg(m_address.text);
    else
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
    m_lastOwnRun = id;
    m_runs.push_back(std::move(run));
    wake();
  }
  // Waits (at most `timeout`) until the store has taken the start of run `id`, or a try at it has
  // failed; the store's reason when it did not take it.
  QString waitForStart(const QString& id, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    const quint64 failures = m_failures;
    auto run =
        std::find_if(m_runs.begin(), m_runs.end(), [&](const auto& r) { return r->id == id; });
    if (run == m_runs.end()) return {};  // taken already
    const std::shared_ptr<Run> mine = *run;
    const bool answered = m_changed.wait_for(lock, timeout, [&] {
      return mine->applied > 0 || m_failures > failures ||
             std::find(m_runs.begin(), m_runs.end(), mine) == m_runs.end();
    });
    if (mine->applied > 0) return {};
    if (!answered)
      return journalText(
                 QT_TRANSLATE_NOOP("JournalledHistory", "the update history %1 does not answer"))
          .arg(m_address.text);
    return m_lastFailure.isEmpty()
               ? journalText(
                     QT_TRANSLATE_NOOP("JournalledHistory", "the update history %1 refused it"))
                     .arg(m_address.text)
               : m_lastFailure;
  }
  void addRecord(const QString& id, const QJsonObject& record, bool ends) {
    std::lock_guard lock(m_mutex);
    for (const auto& run : m_runs)
      if (run->id == id && !run->foreign) {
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

  quint64 failedTries() {
    std::lock_guard lock(m_mutex);
    return m_failures;
  }

  // Runs `call` on the thread that made this history, where its callbacks belong.
  void onOwnerThread(std::function<void()> call) {
    QMetaObject::invokeMethod(&m_owner, std::move(call), Qt::QueuedConnection);
  }

  // Said to the log and the report. The database's own words go to the trace only.
  void say(const QString& why, const QString& detail = {}) {
    if (!detail.isEmpty()) qCDebug(lcHistory) << detail;
    qCWarning(lcHistory).noquote() << why;
    onOwnerThread([this, why] {
      if (m_report) m_report(why);
    });
  }
  // Once per `once`: the log must not fill with the same complaint run after run.
  void tell(std::atomic<bool>& once, const QString& why, const QString& detail = {}) {
    if (once.exchange(true)) {
      qCDebug(lcHistory) << why << detail;
      return;
    }
    say(why, detail);
  }
  void tellJournal(const QString& problem) {
    tell(m_toldJournal,
         journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                       "The update history's journal cannot be written: %1."))
             .arg(problem));
  }

  const StoreAddress m_address;
  const QString m_folder;
  const QString m_bench;
  const QString m_machine;
  // Set and read on the owner's thread only.
  std::function<void(const QString&)> m_report;

 private:
  struct Settle {
    QString before;
    QString live;
    std::function<void(int)> done;
  };
  enum class Outage { None, Down };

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
      bool scanAgain = false;
      if (scan) m_marked += takeUpEndedProcesses(!settles.empty(), &scanAgain);
      qsizetype sent = 0;
      HistoryStore::Result result = applyRuns(&sent);

      // A journal this computer holds but could not read yet is settled from itself, later.
      if (scanAgain && result.kind == HistoryStore::Result::Done)
        result = {
            HistoryStore::Result::Failed, {}, QStringLiteral("a journal file waits to be read")};
      for (const Settle& settle : settles) {
        if (result.kind != HistoryStore::Result::Done) break;
        HistoryStore::Settled settled;
        // This program's own run is live, whether it began before or after the asking.
        QString live = settle.live;
        {
          std::lock_guard lock(m_mutex);
          if (!m_lastOwnRun.isEmpty()) live = m_lastOwnRun;
        }
        result = store().settleUnfinished({m_bench, m_machine, settle.before, live}, &settled);
        m_marked += settled.marked;
        if (settled.benchElsewhere)
          tell(
              m_toldBench,
              journalText(
                  QT_TRANSLATE_NOOP(
                      "JournalledHistory",
                      "Another computer records its updates in %1 under this computer's bench name "
                      "%2; give each bench PC a name of its own (the setting bench/name)."))
                  .arg(m_address.text, m_bench));
      }
      if (result.kind == HistoryStore::Result::Done) {
        busySince = {};
        if (m_outage == Outage::Down) {
          m_outage = Outage::None;
          const int waited = static_cast<int>(m_sentInOutage + sent);
          say(QCoreApplication::translate("JournalledHistory",
                                          "The update history %1 is reached again; %n waiting "
                                          "update(s) sent.",
                                          nullptr, waited)
                  .arg(m_address.text));
          m_sentInOutage = 0;
        }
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
      // Tried again later, settles and scans included: nothing is dropped.
      {
        std::lock_guard lock(m_mutex);
        for (auto it = settles.rbegin(); it != settles.rend(); ++it)
          m_settles.push_front(std::move(*it));
        if (scanAgain) m_scan = true;
        m_sentInOutage += sent;
        ++m_failures;
        m_lastFailure = result.why;
        m_changed.notify_all();
      }
      const auto now = Clock::now();
      if (scanAgain && result.why.isEmpty()) {
        qCDebug(lcHistory) << result.detail;
      } else if (result.kind == HistoryStore::Result::Busy) {
        if (busySince == Clock::time_point{}) busySince = now;
        if (now - busySince >= kBusyReportAfter)
          tell(m_toldBusy,
               journalText(
                   QT_TRANSLATE_NOOP(
                       "JournalledHistory",
                       "The update history %1 is in use by another program; the results wait in %2 "
                       "and are written to it when it is free."))
                   .arg(m_address.text, m_folder));
      } else {
        busySince = {};
        // Opened afresh for the next try: the server may be back, the file mended.
        store().close();
        // Said once when the outage begins; its end is said when the store is reached again.
        if (m_outage == Outage::None) {
          m_outage = Outage::Down;
          // Never a claim that results wait where none were written.
          say(allJournalled()
                  ? journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                                  "The update history cannot be written to %1 "
                                                  "now: %2. The results wait in %3 and "
                                                  "are written to it as soon as it can be."))
                        .arg(m_address.text, result.why, m_folder)
                  : journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                                  "The update history cannot be written to %1 "
                                                  "now: %2, and its journal cannot keep the "
                                                  "results either."))
                        .arg(m_address.text, result.why),
              result.detail);
        } else {
          qCDebug(lcHistory) << result.why << result.detail;
        }
      }
      std::unique_lock lock(m_mutex);
      // At the end only another program's hold is worth waiting for: it is let go in moments.
      if (m_stopping && (Clock::now() >= m_deadline || result.kind != HistoryStore::Result::Busy))
        break;
      // A stop ends the pause at once; the loop then decides whether to try once more.
      m_changed.wait_for(lock, result.kind == HistoryStore::Result::Busy ? kBusyPause : kDownPause,
                         [&] { return m_stopping; });
    }
    m_store.reset();  // the connection belongs to this thread
  }

  // Every run not yet in the store is in a journal file.
  bool allJournalled() {
    std::lock_guard lock(m_mutex);
    return std::none_of(m_runs.begin(), m_runs.end(),
                        [](const auto& run) { return run->path.isEmpty(); });
  }

  HistoryStore& store() {
    if (!m_store) m_store = HistoryStore::create(m_address);
    return *m_store;
  }

  // What the scan leaves alone is named once.
  void leaveAlone(const QString& path, const QString& why) {
    {
      std::lock_guard lock(m_mutex);
      if (!m_named.insert(path).second) return;
    }
    say(journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                      "%1 in the update history's journal is left alone: %2."))
            .arg(path, why));
  }

  // The journal files that no live process holds: read, let go, and added to the runs to
  // apply; with `settle`, those that never ended get an "interrupted" record first. No file is
  // kept open. `again` hears that a file could not be read now and waits for a later scan.
  // Returns how many runs were settled.
  int takeUpEndedProcesses(bool settle, bool* again) {
    int settled = 0;
    for (const QString& name : RunJournal::files(m_folder)) {
      const QString path = m_folder + u'/' + name;
      {
        std::lock_guard lock(m_mutex);
        if (m_ownPaths.count(path) != 0 || m_claimedPaths.count(path) != 0 ||
            m_named.count(path) != 0 || m_rejectedPaths.count(path) != 0)
          continue;
      }
      RunJournal file;
      QString problem;
      switch (file.claim(path, &problem)) {
        case RunJournal::Claim::Taken:
          break;
        case RunJournal::Claim::Live:
          continue;
        case RunJournal::Claim::NotOurs:
          leaveAlone(path, journalText(QT_TRANSLATE_NOOP(
                               "JournalledHistory",
                               "it is not a journal file of this user (a link, a folder or "
                               "another user's file)")));
          continue;
        case RunJournal::Claim::Failed:
          qCDebug(lcHistory) << "a journal file cannot be opened now:" << path << problem;
          *again = true;
          continue;
      }
      auto run = std::make_shared<Run>();
      run->foreign = true;
      run->path = path;
      switch (file.read(&run->records, &problem)) {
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
            say(journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                              "The journal file %1 cannot be read as a journal; it "
                                              "is kept as %2 and is not "
                                              "sent to the update history."))
                    .arg(path, aside));
          else
            leaveAlone(path, journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                                           "it cannot be read as a journal")));
          continue;
        }
        case RunJournal::Contents::Failed:
          qCDebug(lcHistory) << "a journal file cannot be read now:" << path << problem;
          *again = true;
          continue;
      }
      run->id = run->records.first().value(QStringLiteral("run")).toString();
      run->ended = isEnd(run->records.last());
      if (!run->ended && settle) {
        const QJsonObject interrupted{{QStringLiteral("seq"), run->records.size() + 1},
                                      {QStringLiteral("kind"), QStringLiteral("interrupted")}};
        if (file.append(interrupted, &problem)) {
          run->records.append(interrupted);
          run->ended = true;
          ++settled;
        } else {
          tellJournal(problem);
        }
      }
      file.close();
      std::lock_guard lock(m_mutex);
      m_claimedPaths.insert(path);
      // Older runs first: they began before this program's own.
      auto position = m_runs.begin();
      while (position != m_runs.end() && (*position)->foreign) ++position;
      m_runs.insert(position, std::move(run));
    }
    return settled;
  }

  // Applies every run's unapplied records, each run on its own; a run the store refuses is set
  // aside, said once with the store's reason, and offered again at a later start. `sent` hears
  // how many runs the store took.
  HistoryStore::Result applyRuns(qsizetype* sent) {
    std::vector<std::pair<std::shared_ptr<Run>, qsizetype>> batch;
    QList<HistoryStore::RunRecords> pending;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& run : m_runs) {
        const qsizetype count = run->records.size() - run->applied;
        // A file taken up is let go (or removed) even when it holds nothing new.
        if (count == 0 && !run->foreign) continue;
        batch.emplace_back(run, count);
        if (count > 0) pending.append({run->id, run->records.mid(run->applied)});
      }
    }
    QList<HistoryStore::Rejection> rejected;
    if (!pending.isEmpty())
      if (HistoryStore::Result applied = store().apply(pending, &rejected);
          applied.kind != HistoryStore::Result::Done)
        return applied;

    *sent = pending.size() - rejected.size();
    std::vector<std::shared_ptr<Run>> setAside;
    std::lock_guard lock(m_mutex);
    for (const auto& [run, count] : batch) {
      const bool refused = std::any_of(rejected.begin(), rejected.end(),
                                       [&](const auto& r) { return r.runId == run->id; });
      if (refused) {
        setAside.push_back(run);
        m_claimedPaths.erase(run->path);
        m_rejectedPaths.insert(run->path);
        std::erase(m_runs, run);
        continue;
      }
      run->applied += count;
      // A run that has ended and is all in the store leaves the journal; an unfinished run of
      // an ended process stays in it, for the start that settles it.
      const bool finished = run->ended && run->applied == run->records.size();
      // Nobody appends to an ended run's file any more: it goes without taking its lock.
      if (finished && !run->path.isEmpty()) ::unlink(QFile::encodeName(run->path).constData());
      if (finished || run->foreign) {
        m_claimedPaths.erase(run->path);
        std::erase(m_runs, run);
      }
    }
    for (const HistoryStore::Rejection& r : rejected) {
      const auto run = std::find_if(setAside.begin(), setAside.end(),
                                    [&](const auto& a) { return a->id == r.runId; });
      const QString kept =
          run == setAside.end() || (*run)->path.isEmpty() ? QString() : (*run)->path;
      m_lastFailure = r.why;
      say(kept.isEmpty()
              ? journalText(QT_TRANSLATE_NOOP("JournalledHistory",
                                              "The update history %1 refuses the update %2: "
                                              "%3. It is not recorded."))
                    .arg(m_address.text, r.runId, r.why)
              : journalText(
                    QT_TRANSLATE_NOOP(
                        "JournalledHistory",
                        "The update history %1 refuses the update %2: %3. It is kept in %4 and "
                        "offered again at the next start."))
                    .arg(m_address.text, r.runId, r.why, kept));
    }
    m_changed.notify_all();
    return {};
  }

  // Lives on the owner's thread; calls queued to it are dropped when the history goes.
  QObject m_owner;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<Run>> m_runs;
  std::deque<Settle> m_settles;
  std::set<QString> m_ownPaths;
  // The run this program began last: never settled as dead.
  QString m_lastOwnRun;
  std::set<QString> m_claimedPaths;
  // Refused by the store: offered again at the next start, not by this program.
  std::set<QString> m_rejectedPaths;
  // Entries of the journal folder left alone, named once.
  std::set<QString> m_named;
  // Tries at the store that failed, and the last one's reason.
  quint64 m_failures = 0;
  QString m_lastFailure;
  bool m_scan = false;
  quint64 m_asked = 0;
  quint64 m_done = 0;
  bool m_stopping = false;
  Clock::time_point m_deadline;
  std::thread m_thread;
  std::atomic<bool> m_toldBusy{false};
  std::atomic<bool> m_toldJournal{false};
  std::atomic<bool> m_toldBench{false};

  // The writer thread's own.
  std::unique_ptr<HistoryStore> m_store;
  int m_marked = 0;
  Outage m_outage = Outage::None;
  qsizetype m_sentInOutage = 0;
};

QString JournalledHistory::machineIdentity() {
  static const QString identity = [] {
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readLine(64).trimmed());
  }();
  return identity;
}

JournalledHistory::JournalledHistory(StoreAddress store, QString journalFolder, QString bench,
                                     QString machine, bool recordRequired)
    : m_writer(std::make_unique<Writer>(std::move(store), std::move(journalFolder),
                                        std::move(bench), std::move(machine))),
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

quint64 JournalledHistory::failedTries() const { return m_writer->failedTries(); }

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
  QJsonObject record{{QStringLiteral("seq"), m_seq},
                     {QStringLiteral("kind"), QStringLiteral("begin")},
                     {QStringLiteral("run"), m_runId},
                     {QStringLiteral("started"), start},
                     {QStringLiteral("folder"), folder},
                     {QStringLiteral("bench"), m_writer->m_bench},
                     {QStringLiteral("devices"), rows(devices)}};
  if (!m_writer->m_machine.isEmpty()) record.insert(QStringLiteral("machine"), m_writer->m_machine);
  QString problem;
  const QString path = m_writer->m_folder + u'/' + RunJournal::fileName(start, m_runId);
  const bool journalled = m_file.create(path, &problem) && m_file.append(record, &problem);
  if (!journalled) {
    m_file.close();
    QFile::remove(path);  // an empty file, if any: it holds nothing
  }
  m_writer->addRun(m_runId, journalled ? path : QString(), record);
  if (journalled) return {};
  // Without the journal only the store can keep the run: it must take its start now.
  const QString storeProblem = m_writer->waitForStart(m_runId, kFirstRecordTime);
  if (storeProblem.isEmpty()) {
    // The store has it; only a crash before the end would lose the rest.
    m_writer->tellJournal(problem);
    return {};
  }
  return journalText(
             QT_TRANSLATE_NOOP("JournalledHistory", "the journal cannot be written (%1), and %2"))
      .arg(problem, storeProblem);
}

void JournalledHistory::journal(QJsonObject record, bool ends) {
  if (m_runId.isEmpty()) return;
  record.insert(QStringLiteral("seq"), ++m_seq);
  QString problem;
  if (m_file.isOpen() && !m_file.append(record, &problem)) {
    m_writer->tellJournal(problem);
    m_file.close();
  }
  m_writer->addRecord(m_runId, record, ends);
}

void JournalledHistory::updateDevice(int position, const DeviceResult& device) {
  journal({{QStringLiteral("kind"), QStringLiteral("device")},
           {QStringLiteral("position"), position},
           {QStringLiteral("device"), row(device)}},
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
