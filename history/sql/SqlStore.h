// The stores on Qt SQL: the schema and its migrations, shared by both backends, and the
// statements that apply the journal's records, each of them idempotent.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "history/HistoryStore.h"

class QSqlError;
class QSqlQuery;

class SqlStore : public HistoryStore {
 public:
  ~SqlStore() override;
  SqlStore(const SqlStore&) = delete;
  SqlStore& operator=(const SqlStore&) = delete;

  Result apply(const QList<RunRecords>& runs, QList<Rejection>* rejected) override;
  using HistoryStore::apply;
  Result settleUnfinished(const Settling& settling, Settled* settled) override;
  void close() override;
  Result checkWritable() override;
  void interrupt() override;

  const StoreAddress& address() const { return m_address; }
  // What a database error means for the history, in plain words rather than the database's.
  virtual QString problemText(const QSqlError& error) const = 0;
  // Why `address` cannot be opened when Qt's driver for it is missing; empty when it is there.
  static QString missingDriver(const StoreAddress& address);
  // A connection name of its own for each connection this program opens.
  static QString newConnectionName();

 protected:
  explicit SqlStore(StoreAddress address);
  // The driver, and the connection's options.
  virtual QString driver() const = 0;
  virtual void configure(QSqlDatabase& db) const = 0;
  // Before the connection is opened (e.g. the file's folder made).
  virtual Result beforeOpen() { return {}; }
  // Before the first write, once the connection is open (e.g. the journal mode).
  virtual Result prepare(QSqlDatabase&) { return {}; }
  // Begins a write transaction that waits for other writers before anything is written.
  virtual Result begin(QSqlQuery& query) = 0;
  // First in the migration's transaction: takes the lock that keeps any other program from
  // migrating the same store at once, or says in `locked` that another holds it now.
  virtual Result tryLockSchema(QSqlQuery&, bool* locked) {
    *locked = true;
    return {};
  }
  virtual Result readVersion(QSqlQuery& query, int* version) = 0;
  virtual Result writeVersion(QSqlQuery& query, int version) = 0;
  // The text of a migration statement in this store's dialect.
  virtual QString dialect(QString statement) const { return statement; }
  virtual Result::Kind kindOf(const QSqlError& error) const = 0;
  // Within a transaction that wrote the history: tells whoever follows the store, when it has
  // a way to, once the transaction commits.
  virtual Result announceWrite(QSqlQuery&) { return {}; }
  // The open connection's socket, which interrupt() shuts; -1 for a store without one.
  virtual int socketOf(const QSqlDatabase&) const { return -1; }
  bool interrupted() const { return m_interrupted; }
  // The error is a refusal of the values written (a constraint, a value out of range), not a
  // fault of the store.
  virtual bool refuses(const QSqlError& error) const = 0;

  Result failure(const QSqlError& error) const;
  // With `runItself`, a refusal of the run's values is Rejected, with the store's own reason.
  Result failure(const QSqlError& error, bool runItself) const;
  Result execute(QSqlQuery& query, const QString& statement) const;

 private:
  Result open();
  // Makes (or finds) the connection and opens it.
  Result connect();
  Result migrate();
  Result inTransaction(const std::function<Result(QSqlQuery&)>& body);
  struct Statements;
  // A device's last state in a run's records, and the record's seq.
  struct FinalState;
  struct RunPlan;
  static RunPlan plan(const RunRecords& run);
  Result writePlans(Statements& statements, const std::vector<RunPlan*>& plans);

  StoreAddress m_address;
  QString m_connection;
  bool m_ready = false;
  // The socket of the open connection, cleared before the connection closes it.
  std::mutex m_socketMutex;
  int m_socket = -1;
  std::atomic<bool> m_interrupted{false};
};
