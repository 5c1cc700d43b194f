// The record of every run: when, in which working folder, on which bench PC, and what happened
// to each device, written as the run goes so that a run that never ends still leaves its rows.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

#include "history/record/DeviceResult.h"

// The calls hand their records to a journal on the local disk (beginRun() and
// waitUntilJournalled() return once they are there); the store is written behind them, so a slow or
// absent store never holds the run. What cannot be written is reported through
// setUnavailableReport().
class UpdateHistory {
 public:
  virtual ~UpdateHistory() = default;

  // A run is about to program `devices`, in this order; called before the first programming
  // call, and on the disk when it returns. Their rows are stored as they are (normally outcome
  // Pending); their positions in this list name them in updateDevice(). Empty when the run is
  // recorded; else why neither the journal nor the store could take its start, in plain words.
  virtual QString beginRun(const QDateTime& started, const QString& folder,
                           const QList<DeviceResult>& devices) = 0;
  // The id the history keeps the run begun last under; empty before the first.
  virtual QString runId() const = 0;
  // The device at `position` has changed: Programming right before its programming call, its
  // outcome when it has ended. A position past beginRun's list adds the device to the run.
  virtual void updateDevice(int position, const DeviceResult& device) = 0;
  // The run has ended; `devices` as the results block shows them, after the restart check.
  // Completes the run begun last.
  virtual void endRun(const QList<DeviceResult>& devices) = 0;
  // Marks every run of this bench begun before now that never ended, because its process died:
  // its device that was being programmed becomes "interrupted", those it had not reached
  // "not-reached". `done` hears, on the calling thread, how many runs were marked. Call it only
  // while holding the run lock, so that no live run of another process is taken for a dead one.
  virtual void markInterruptedRuns(std::function<void(int runs)> done) = 0;

  // Which store keeps the history, as people read it (a file's path or a server's URI); empty
  // when it is kept nowhere.
  virtual QString location() const = 0;
  // `report` hears, once and on the calling thread, in plain words, that the history cannot be
  // written or is kept waiting by another program.
  virtual void setUnavailableReport(std::function<void(const QString& why)> report) = 0;
  // Returns once every record handed over so far is on the disk (or has failed to be), handling
  // the caller's events while it waits. Called right before a programming call.
  virtual void waitUntilJournalled() {}
  // This computer's settings refuse a run that would not be recorded.
  virtual bool recordRequired() const { return false; }
};
