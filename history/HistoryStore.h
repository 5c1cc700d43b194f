// A store of the update history behind one interface, whatever keeps it: the schema and its
// migrations, and the statements that apply the journal's records, each of them idempotent, so
// that a record applied twice (a replay after a crash) changes nothing.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

#include "history/StoreAddress.h"

class QSqlError;
class QSqlQuery;

class HistoryStore {
 public:
  // The schema version both stores are brought to, step by step.
  static constexpr int kSchemaVersion = 4;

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

  // Nothing is opened before the first call that needs the store; every call is made on one
  // thread, which owns the connection.
  static std::unique_ptr<HistoryStore> create(const StoreAddress& address);
  virtual ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // The records of one run, in order; they may start part-way through the run's journal when
  // the earlier ones are applied already.
  struct RunRecords {
    QString runId;
    QList<QJsonObject> records;
  };
  // Applies the records of every run in `runs`, in order, in one transaction.
  Result apply(const QList<RunRecords>& runs);
  Result apply(const QString& runId, const QList<QJsonObject>& records) {
    return apply(QList<RunRecords>{{runId, records}});
  }
  // Marks the runs of `bench` begun before `before` (ISO time) that never ended, except `live`:
  // the device being programmed becomes "interrupted", those not reached "not-reached".
  // `marked` hears how many runs that were.
  Result settleUnfinished(const QString& bench, const QString& before, const QString& live,
                          int* marked);
  // Drops the connection; the next call opens it afresh.
  void close();

  const StoreAddress& address() const { return m_address; }
  // What a database error means for the history, in plain words rather than the database's.
  virtual QString problemText(const QSqlError& error) const = 0;

 protected:
  explicit HistoryStore(StoreAddress address);
  // The driver, and the connection's options.
  virtual QString driver() const = 0;
  virtual void configure(QSqlDatabase& db) const = 0;
  // Before the connection is opened (e.g. the file's folder made).
  virtual Result beforeOpen() { return {}; }
  // Before the first write, once the connection is open (e.g. the journal mode).
  virtual Result prepare(QSqlDatabase&) { return {}; }
  // Begins a write transaction that waits for other writers before anything is written.
  virtual Result begin(QSqlQuery& query) = 0;
  // Within the migration's transaction: waits for any other program migrating the same store.
  virtual Result lockSchema(QSqlQuery&) { return {}; }
  virtual Result readVersion(QSqlQuery& query, int* version) = 0;
  virtual Result writeVersion(QSqlQuery& query, int version) = 0;
  // The text of a migration statement in this store's dialect.
  virtual QString dialect(QString statement) const { return statement; }
  virtual Result::Kind kindOf(const QSqlError& error) const = 0;

  Result failure(const QSqlError& error) const;
  Result execute(QSqlQuery& query, const QString& statement) const;

 private:
  Result open();
  Result migrate();
  Result inTransaction(const std::function<Result(QSqlQuery&)>& body);
  // `upsert` is kUpsertDevice, prepared once per transaction.
  Result applyRun(QSqlQuery& query, QSqlQuery& upsert, const RunRecords& run);
  Result applyRecord(QSqlQuery& query, QSqlQuery& upsert, const QVariantList& run,
                     const QJsonObject& record);
  Result upsertDevice(QSqlQuery& upsert, const QVariantList& run, int position, int seq,
                      const QJsonObject& device);

  StoreAddress m_address;
  QString m_connection;
  bool m_ready = false;
};
