// The update history as the engine writes it: each record goes to the run's journal file first,
// written and synced on a thread of its own (the run's start, and each record before a
// programming call, on the disk before the engine goes on), then a thread of its own applies it
// to the configured store, retrying while the store is busy, down or broken, in order and each
// record once. What a program leaves unapplied is sent by the next program that starts.
#pragma once

#include <QString>

#include <chrono>
#include <memory>

#include "history/RunJournal.h"
#include "history/StoreAddress.h"
#include "history/UpdateHistory.h"
#include "platform/RunLock.h"

class JournalThread;
class StoreWorker;

class JournalledHistory : public UpdateHistory {
 public:
  // How long the destructor lets unapplied records wait for the store before it leaves them
  // to the next start.
  static constexpr std::chrono::milliseconds kDrainTime{3000};
  // A store that has not finished a call for this long is said not to answer (a live server
  // answers or cancels each statement within its timeouts); the call goes on.
  static constexpr std::chrono::milliseconds kNoAnswerTime{10000};
  // How long a run whose journal cannot be written waits for the store to take its start.
  static constexpr std::chrono::milliseconds kFirstRecordTime{3000};

  // Cheap: no thread is started and no database opened before there is something to write.
  explicit JournalledHistory(StoreAddress store = StoreAddress::configured(),
                             QString journalFolder = StoreAddress::defaultJournalFolder(),
                             QString bench = StoreAddress::benchName(),
                             QString machine = machineIdentity(),
                             bool recordRequired = StoreAddress::recordRequired());
  // Applies what is still unapplied, waiting at most kDrainTime; says once, in the log, where
  // what remains waits.
  ~JournalledHistory() override;
  JournalledHistory(const JournalledHistory&) = delete;
  JournalledHistory& operator=(const JournalledHistory&) = delete;

  // At a program's start: sends what earlier programs left in the journal to the store and, when
  // `lock` is free (no run in progress on this computer), marks their runs that never ended as
  // interrupted, said once through the report. Does nothing (no thread, no database) when the
  // journal is empty.
  void startUp(RunLock& lock);

  QString beginRun(const QDateTime& started, const QString& folder,
                   const QList<DeviceResult>& devices) override;
  void updateDevice(int position, const DeviceResult& device) override;
  void endRun(const QList<DeviceResult>& devices) override;
  void markInterruptedRuns(std::function<void(int runs)> done) override;
  QString location() const override;
  void setUnavailableReport(std::function<void(const QString& why)> report) override;
  bool recordRequired() const override;
  QString runId() const override { return m_runId; }
  void waitUntilJournalled() override;

  // This computer's identity (/etc/machine-id), read once; empty when there is none.
  static QString machineIdentity();

  // At a program's end, while the report's receiver still lives: applies what is left (as the
  // destructor would) and says what the start's settling found, which a program that ends
  // without running its event loop (`list`) would otherwise never say.
  void finish();
  // Waits until the store has acknowledged every record written so far (and what startUp found);
  // false when `timeout` passed first.
  bool waitUntilWritten(std::chrono::milliseconds timeout);
  // How many tries at the store have failed or found it held by another program so far.
  quint64 failedTries() const;
  const StoreAddress& store() const;
  const QString& journalFolder() const;

 private:
  void journal(QJsonObject record, bool ends);

  std::unique_ptr<StoreWorker> m_writer;
  // Ends before the worker: it tells the worker when a record cannot be written.
  std::unique_ptr<JournalThread> m_journal;
  // The run being written, on the caller's thread.
  QString m_runId;
  int m_seq = 0;
  bool m_required = false;
};
