// A store of the update history behind one interface, whatever keeps it. The stores are built
// on Qt SQL in a module of their own (history/sql), loaded when the first store or reader is
// opened: a program that writes and reads no history does not load Qt SQL.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

#include "history/StoreAddress.h"

class HistoryStore {
 public:
  // The schema version every store is brought to, step by step.
  static constexpr int kSchemaVersion = 5;

  struct Result {
    enum Kind {
      Done,
      Busy,         // another program holds it; try again soon
      Unreachable,  // a server that does not answer; try again later
      Failed,       // cannot be written as it is; try again later, it may be mended
    };
    Kind kind = Done;
    QString why;     // in plain words
    QString detail;  // the database's own words, for the trace
  };

  // The store at `address`. Nothing is opened before the first call that needs the store; every
  // call is made on one thread, which owns the connection. Without the module every call fails,
  // saying why.
  static std::unique_ptr<HistoryStore> create(const StoreAddress& address);
  virtual ~HistoryStore() = default;

  // The records of one run, in order; they may start part-way through the run's journal when
  // the earlier ones are applied already.
  struct RunRecords {
    QString runId;
    QList<QJsonObject> records;
  };
  // Applies the records of every run in `runs`, in order, in one transaction; each statement is
  // idempotent, so that a record applied twice (a replay after a crash) changes nothing.
  virtual Result apply(const QList<RunRecords>& runs) = 0;
  Result apply(const QString& runId, const QList<QJsonObject>& records) {
    return apply(QList<RunRecords>{{runId, records}});
  }
  // Marks the runs of `bench` begun before `before` (ISO time) that never ended, except `live`:
  // the device being programmed becomes "interrupted", those not reached "not-reached".
  // `marked` hears how many runs that were.
  virtual Result settleUnfinished(const QString& bench, const QString& before, const QString& live,
                                  int* marked) = 0;
  // Drops the connection; the next call opens it afresh.
  virtual void close() = 0;
  // Opens the store and writes a row in a transaction that is rolled back: whether the store can
  // be reached and written. Leaves nothing behind.
  virtual Result checkWritable() = 0;
  // From any thread: breaks off the call in progress (a server that stopped answering), which
  // then fails at once, as does every later call. For a program that must end now.
  virtual void interrupt() {}
};
