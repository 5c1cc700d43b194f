// The store worker's thread, its tries at the store and what it says of them.
#include "history/StoreWorker.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include "history/JournalledHistory.h"
#include "platform/LogCategories.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the worker waits before it tries the store again, and after how long of another
// program holding it the log hears about it.
constexpr auto kBusyPause = 100ms;
constexpr auto kDownPause = 2s;
constexpr auto kBusyReportAfter = 5s;

QString workerText(const char* text) {
  return QCoreApplication::translate("JournalledHistory", text);
}

}  // namespace

StoreWorker::~StoreWorker() { stop(); }

void StoreWorker::stop() {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_stopping = true;
    m_deadline = Clock::now() + JournalledHistory::kDrainTime;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) {
    std::unique_lock lock(m_mutex);
    // A call to a server that stopped answering is broken off at the deadline.
    if (!m_changed.wait_until(lock, m_deadline, [&] { return m_finished; }) && m_store)
      m_store->interrupt();
    lock.unlock();
    m_thread.join();
    m_watch.join();
  }
  std::lock_guard lock(m_mutex);
  if (m_done >= m_asked) return;
  // Only what is in a journal file waits; a run whose file could not be written is lost.
  const bool unkept = std::any_of(m_runs.begin(), m_runs.end(), [](const auto& run) {
    return run->path.isEmpty() && run->applied < run->records.size();
  });
  if (unkept)
    qCWarning(lcHistory).noquote()
        << workerText(
               QT_TRANSLATE_NOOP(
                   "JournalledHistory",
                   "The update history could not all be written to %1, and the journal could not "
                   "keep it: the last update is not recorded."))
               .arg(m_address.text);
  else
    qCWarning(lcHistory).noquote()
        << workerText(
               QT_TRANSLATE_NOOP(
                   "JournalledHistory",
                   "The update history could not all be written to %1; what is missing waits in "
                   "%2, and the next start of zorvaflash_gui or zorvaflash-update writes it."))
               .arg(m_address.text, m_folder);
}

void StoreWorker::deliverReports() {
  QCoreApplication::sendPostedEvents(&m_owner, QEvent::MetaCall);
}

void StoreWorker::addRun(const QString& id, const QString& path, const QJsonObject& begin) {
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

QString StoreWorker::waitForStart(const QString& id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  const quint64 failures = m_failures;
  auto run = std::find_if(m_runs.begin(), m_runs.end(), [&](const auto& r) { return r->id == id; });
  if (run == m_runs.end()) return {};  // taken already
  const std::shared_ptr<Run> mine = *run;
  const bool answered = m_changed.wait_for(lock, timeout, [&] {
    return mine->applied > 0 || m_failures > failures ||
           std::find(m_runs.begin(), m_runs.end(), mine) == m_runs.end();
  });
  if (mine->applied > 0) return {};
  if (!answered)
    return workerText(
               QT_TRANSLATE_NOOP("JournalledHistory", "the update history %1 does not answer"))
        .arg(m_address.text);
  return m_lastFailure.isEmpty() ? workerText(QT_TRANSLATE_NOOP("JournalledHistory",
                                                                "the update history %1 refused it"))
                                       .arg(m_address.text)
                                 : m_lastFailure;
}

void StoreWorker::requestScan(bool settle, const QString& before, const QString& live,
                              std::function<void(int)> done) {
  std::lock_guard lock(m_mutex);
  m_scan = true;
  if (settle) m_settles.push_back({before, live, std::move(done)});
  wake();
}

void StoreWorker::addRecord(const QString& id, const QJsonObject& record, bool ends) {
  std::lock_guard lock(m_mutex);
  for (const auto& run : m_runs)
    if (run->id == id && !run->foreign) {
      run->records.append(record);
      run->ended = ends;
      wake();
      return;
    }
}

bool StoreWorker::waitUntilWritten(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  const quint64 target = m_asked;
  return m_changed.wait_for(lock, timeout, [&] { return m_done >= target; });
}

quint64 StoreWorker::failedTries() {
  std::lock_guard lock(m_mutex);
  return m_failures;
}

void StoreWorker::onOwnerThread(std::function<void()> call) {
  QMetaObject::invokeMethod(&m_owner, std::move(call), Qt::QueuedConnection);
}

void StoreWorker::say(const QString& why, const QString& detail) {
  if (!detail.isEmpty()) qCDebug(lcHistory) << detail;
  qCWarning(lcHistory).noquote() << why;
  onOwnerThread([this, why] {
    if (m_report) m_report(why);
  });
}

void StoreWorker::tell(std::atomic<bool>& once, const QString& why, const QString& detail) {
  if (once.exchange(true)) {
    qCDebug(lcHistory) << why << detail;
    return;
  }
  say(why, detail);
}

void StoreWorker::tellJournal(const QString& problem) {
  tell(m_toldJournal,
       workerText(QT_TRANSLATE_NOOP("JournalledHistory",
                                    "The update history's journal cannot be written: %1."))
           .arg(problem));
}

void StoreWorker::wake() {
  ++m_asked;
  if (!m_thread.joinable()) {
    m_thread = std::thread([this] { run(); });
    m_watch = std::thread([this] { watchCalls(); });
  }
  m_changed.notify_all();
}

void StoreWorker::run() {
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
    {
      std::lock_guard lock(m_mutex);
      m_callSince = Clock::now();
    }
    m_changed.notify_all();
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
        tell(m_toldBench,
             workerText(
                 QT_TRANSLATE_NOOP(
                     "JournalledHistory",
                     "Another computer records its updates in %1 under this computer's bench name "
                     "%2; give each bench PC a name of its own (the setting bench/name)."))
                 .arg(m_address.text, m_bench));
    }
    {
      std::lock_guard lock(m_mutex);
      m_callSince = {};
      // Said already, as the beginning of an outage whose end is said when the store answers.
      if (std::exchange(m_unanswered, false)) m_outage = Outage::Down;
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
             workerText(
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
                ? workerText(QT_TRANSLATE_NOOP("JournalledHistory",
                                               "The update history cannot be written to %1 "
                                               "now: %2. The results wait in %3 and "
                                               "are written to it as soon as it can be."))
                      .arg(m_address.text, result.why, m_folder)
                : workerText(QT_TRANSLATE_NOOP("JournalledHistory",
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
  std::unique_ptr<HistoryStore> store;
  {
    std::lock_guard lock(m_mutex);
    store = std::move(m_store);
    m_finished = true;
  }
  m_changed.notify_all();
  store.reset();  // the connection belongs to this thread
}

void StoreWorker::watchCalls() {
  std::unique_lock lock(m_mutex);
  while (!m_finished) {
    const Clock::time_point since = m_callSince;
    if (since == Clock::time_point{} || m_unanswered) {
      m_changed.wait(lock);
      continue;
    }
    const auto due = since + JournalledHistory::kNoAnswerTime;
    if (m_changed.wait_until(lock, due, [&] { return m_finished || m_callSince != since; }))
      continue;
    m_unanswered = true;
    if (m_outage == Outage::Down) continue;  // an outage said already
    lock.unlock();
    say(workerText(QT_TRANSLATE_NOOP("JournalledHistory",
                                     "The update history %1 does not answer (nothing written for "
                                     "%2 seconds). The results wait in %3 and are written to it "
                                     "when it answers."))
            .arg(m_address.text)
            .arg(std::chrono::duration_cast<std::chrono::seconds>(JournalledHistory::kNoAnswerTime)
                     .count())
            .arg(m_folder));
    lock.lock();
  }
}

bool StoreWorker::allJournalled() {
  std::lock_guard lock(m_mutex);
  return std::none_of(m_runs.begin(), m_runs.end(),
                      [](const auto& run) { return run->path.isEmpty(); });
}

// Made on the writer's thread; the pointer is guarded by the mutex, which stop() takes to
// interrupt it.
HistoryStore& StoreWorker::store() {
  if (!m_store) {
    std::unique_ptr<HistoryStore> made = HistoryStore::create(m_address);
    std::lock_guard lock(m_mutex);
    m_store = std::move(made);
  }
  return *m_store;
}

int StoreWorker::takeUpEndedProcesses(bool settle, bool* again) {
  JournalScan::Found found = m_scanner.scan(settle, [this](const QString& path) {
    std::lock_guard lock(m_mutex);
    return m_ownPaths.count(path) != 0 || m_claimedPaths.count(path) != 0 ||
           m_rejectedPaths.count(path) != 0;
  });
  *again = *again || found.again;
  std::lock_guard lock(m_mutex);
  // Older runs first: they began before this program's own.
  auto position = m_runs.begin();
  while (position != m_runs.end() && (*position)->foreign) ++position;
  for (JournalScan::Run& taken : found.runs) {
    auto run = std::make_shared<Run>();
    run->id = taken.id;
    run->path = taken.path;
    run->records = std::move(taken.records);
    run->ended = taken.ended;
    run->foreign = true;
    m_claimedPaths.insert(run->path);
    position = std::next(m_runs.insert(position, std::move(run)));
  }
  return found.settled;
}

HistoryStore::Result StoreWorker::applyRuns(qsizetype* sent) {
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
                                     [&run = run](const auto& r) { return r.runId == run->id; });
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
    const QString kept = run == setAside.end() || (*run)->path.isEmpty() ? QString() : (*run)->path;
    m_lastFailure = r.why;
    say(kept.isEmpty()
            ? workerText(QT_TRANSLATE_NOOP("JournalledHistory",
                                           "The update history %1 refuses the update %2: "
                                           "%3. It is not recorded."))
                  .arg(m_address.text, r.runId, r.why)
            : workerText(
                  QT_TRANSLATE_NOOP(
                      "JournalledHistory",
                      "The update history %1 refuses the update %2: %3. It is kept in %4 and "
                      "offered again at the next start."))
                  .arg(m_address.text, r.runId, r.why, kept));
  }
  m_changed.notify_all();
  return {};
}
