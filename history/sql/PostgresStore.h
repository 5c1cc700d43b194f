// The update history of a production line in a PostgreSQL server, through Qt's QPSQL driver.
// Connections time out quickly, so that a server that is down costs the writer's thread little;
// the schema version lives in a table of its own, and first use is guarded by an advisory lock.
#pragma once

#include "history/sql/SqlStore.h"

class PostgresStore : public SqlStore {
 public:
  // How long a connection attempt waits for the server.
  static constexpr int kConnectTimeoutSeconds = 3;

  explicit PostgresStore(StoreAddress address) : SqlStore(std::move(address)) {}
  QString problemText(const QSqlError& error) const override;
  // The words for the server's errors, for readers that have no store.
  static QString postgresProblem(const QSqlError& error);
  // Sets up `db` (driver QPSQL) for `address`.
  static void configureFor(QSqlDatabase& db, const StoreAddress& address);

 protected:
  QString driver() const override { return QStringLiteral("QPSQL"); }
  void configure(QSqlDatabase& db) const override { configureFor(db, address()); }
  Result begin(QSqlQuery& query) override;
  Result lockSchema(QSqlQuery& query) override;
  Result readVersion(QSqlQuery& query, int* version) override;
  Result writeVersion(QSqlQuery& query, int version) override;
  QString dialect(QString statement) const override;
  Result::Kind kindOf(const QSqlError& error) const override;
  bool refuses(const QSqlError& error) const override;
};
