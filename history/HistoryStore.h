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
      Rejected,     // this run's records are refused (a constraint); the other runs are not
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
  // A run the store refused, with the store's own reason.
  struct Rejection {
    QString runId;
    QString why;
  };
  // Applies the records of every run in `runs`, in order, each run on its own: a run the store
  // refuses is rolled back alone and named in `rejected`, and the others are written. Each
  // device's final state is written once. A run the store holds as ended is never rewritten,
  // nor a device's final outcome turned back; a record applied twice changes nothing.
  virtual Result apply(const QList<RunRecords>& runs, QList<Rejection>* rejected) = 0;
  // As above; a refused run makes the result Rejected, with its reason.
  Result apply(const QList<RunRecords>& runs) {
    QList<Rejection> rejected;
    Result result = apply(runs, &rejected);
    if (result.kind == Result::Done && !rejected.isEmpty())
      return {Result::Rejected, rejected.first().why, {}};
    return result;
  }
  Result apply(const QString& runId, const QList<QJsonObject>& records) {
    return apply(QList<RunRecords>{{runId, records}});
  }
  struct Settling {
    QString bench;
    QString machine;  // this computer's identity; empty when unknown
    QString before;   // ISO time
    QString live;     // the run id of this program's own run; empty when none
  };
  struct Settled {
    int marked = 0;
    // Another computer has recorded runs under the same bench name.
    bool benchElsewhere = false;
  };
  // Marks the runs of `bench` on this machine (or of no known machine) begun before `before`
  // that never ended, except `live`: the device being programmed becomes "interrupted", those
  // not reached "not-reached".
  virtual Result settleUnfinished(const Settling& settling, Settled* settled) = 0;
  // Drops the connection; the next call opens it afresh.
  virtual void close() = 0;
  // Opens the store and writes a row in a transaction that is rolled back: whether the store can
  // be reached and written. Leaves nothing behind.
  virtual Result checkWritable() = 0;
  // From any thread: breaks off the call in progress (a server that stopped answering), which
  // then fails at once, as does every later call. For a program that must end now.
  virtual void interrupt() {}
};
