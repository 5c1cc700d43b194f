// The history's store worker: a thread of its own that applies the runs not yet acknowledged by
// the store, in order, retrying while the store is busy, down or broken, says once when an
// outage begins and once when it ends, and removes a run's journal file once the store holds all
// of it. The journal's files of ended processes come to it through JournalScan.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "history/HistoryStore.h"
#include "history/JournalScan.h"
#include "history/StoreAddress.h"

class StoreWorker {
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

  StoreWorker(StoreAddress store, QString folder, QString bench, QString machine)
      : m_address(std::move(store)),
        m_folder(std::move(folder)),
        m_bench(std::move(bench)),
        m_machine(std::move(machine)),
        m_scanner(
            m_folder, [this](const QString& why) { say(why); },
            [this](const QString& problem) { tellJournal(problem); }) {}

  ~StoreWorker();
  // Lets the thread apply what is left, at most JournalledHistory::kDrainTime, then ends it;
  // says once, in the log, where what remains waits.
  void stop();
  // Hands the reports still queued for the owner's thread to it now (on that thread).
  void deliverReports();

  // The caller's run: a new one, or a record of the last one.
  void addRun(const QString& id, const QString& path, const QJsonObject& begin);
  // Waits (at most `timeout`) until the store has taken the start of run `id`, or a try at it has
  // failed; the store's reason when it did not take it.
  QString waitForStart(const QString& id, std::chrono::milliseconds timeout);
  void addRecord(const QString& id, const QJsonObject& record, bool ends);
  // Takes up the journal's files of ended processes; with `settle`, also marks their runs (and
  // the store's runs of this bench begun before `before`) that never ended.
  void requestScan(bool settle, const QString& before, const QString& live,
                   std::function<void(int)> done);

  // Waits until the store has acknowledged everything asked of it so far; false when `timeout`
  // passed first.
  bool waitUntilWritten(std::chrono::milliseconds timeout);
  // How many tries at the store have failed or found it held by another program.
  quint64 failedTries();

  // Runs `call` on the thread that made this history, where its callbacks belong.
  void onOwnerThread(std::function<void()> call);

  // Said to the log and the report. The database's own words go to the trace only.
  void say(const QString& why, const QString& detail = {});
  // Once per `once`: the log must not fill with the same complaint run after run.
  void tell(std::atomic<bool>& once, const QString& why, const QString& detail = {});
  void tellJournal(const QString& problem);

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
  void wake();

  void run();
  // On a thread of its own beside run(): says once when a call to the store goes unanswered.
  void watchCalls();

  // Every run not yet in the store is in a journal file.
  bool allJournalled();

  HistoryStore& store();

  // The journal files of ended processes that this worker does not hold: added to the runs to
  // apply, oldest first. Returns how many runs were settled; `again` hears that a file could
  // not be read now and waits for a later scan.
  int takeUpEndedProcesses(bool settle, bool* again);

  // Applies every run's unapplied records, each run on its own; a run the store refuses is set
  // aside, said once with the store's reason, and offered again at a later start. `sent` hears
  // how many runs the store took.
  HistoryStore::Result applyRuns(qsizetype* sent);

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
  // Tries at the store that failed, and the last one's reason.
  quint64 m_failures = 0;
  QString m_lastFailure;
  bool m_scan = false;
  quint64 m_asked = 0;
  quint64 m_done = 0;
  bool m_stopping = false;
  bool m_finished = false;  // the thread has left its loop
  std::chrono::steady_clock::time_point m_deadline;
  std::thread m_thread;
  std::thread m_watch;
  // Since when the writer has been in a call to the store; zero between calls.
  std::chrono::steady_clock::time_point m_callSince;
  // The call under way has been said not to answer.
  bool m_unanswered = false;
  std::atomic<bool> m_toldBusy{false};
  std::atomic<bool> m_toldJournal{false};
  std::atomic<bool> m_toldBench{false};

  // The writer thread's own; the store's pointer is also read under the mutex, to interrupt it.
  JournalScan m_scanner;
  std::unique_ptr<HistoryStore> m_store;
  int m_marked = 0;
  std::atomic<Outage> m_outage{Outage::None};  // the writer's; read by watchCalls() too
  qsizetype m_sentInOutage = 0;
};
