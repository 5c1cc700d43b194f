// The update history of a production line in a PostgreSQL server, through Qt's QPSQL driver.
// Nothing waits on the server for long: connections, statements and locks time out, TCP
// keepalives notice a server that went away, and interrupt() breaks off a call to one that
// stopped answering. The schema version lives in a table of its own, and first use is guarded
// by an advisory lock, tried rather than waited for.
#pragma once

#include "history/sql/SqlStore.h"

class PostgresStore : public SqlStore {
 public:
  // How long a connection attempt waits for the server, unless the address says otherwise.
  static constexpr int kConnectTimeoutSeconds = 3;
  // How long the server lets one statement run, and one lock be waited for.
  static constexpr int kStatementTimeoutMs = 5000;
  static constexpr int kLockTimeoutMs = 3000;

  explicit PostgresStore(StoreAddress address) : SqlStore(std::move(address)) {}
  QString problemText(const QSqlError& error) const override;
  // The words for the server's errors, for readers that have no store.
  static QString postgresProblem(const QSqlError& error);
  // Sets up `db` (driver QPSQL) for `address`: the address's settings, the timeouts and
  // keepalives; no password ever (libpq reads ~/.pgpass).
  static void configureFor(QSqlDatabase& db, const StoreAddress& address);
  // For an open connection of `db`: the server's notices and warnings go to the trace, never
  // straight to stderr as libpq would write them.
  static void quietNotices(const QSqlDatabase& db);

 protected:
  QString driver() const override { return QStringLiteral("QPSQL"); }
  void configure(QSqlDatabase& db) const override { configureFor(db, address()); }
  Result prepare(QSqlDatabase& db) override;
  int socketOf(const QSqlDatabase& db) const override;
  Result begin(QSqlQuery& query) override;
  Result tryLockSchema(QSqlQuery& query, bool* locked) override;
  Result announceWrite(QSqlQuery& query) override;
  Result readVersion(QSqlQuery& query, int* version) override;
  Result writeVersion(QSqlQuery& query, int version) override;
  Result versionTableMissing(QSqlQuery& query, bool* missing);
  QString dialect(QString statement) const override;
  Result::Kind kindOf(const QSqlError& error) const override;
  bool refuses(const QSqlError& error) const override;
};
