// The update history in an SQLite file: the per-user default, or a file the settings name. The
// schema version lives in PRAGMA user_version, as it always has.
#pragma once

#include "history/sql/SqlStore.h"

class SqliteStore : public SqlStore {
 public:
  explicit SqliteStore(StoreAddress address) : SqlStore(std::move(address)) {}
  QString problemText(const QSqlError& error) const override;
  // The words for SQLite's errors, for readers of a file that have no store.
  static QString sqliteProblem(const QSqlError& error);
  static bool isBusy(const QSqlError& error);

 protected:
  QString driver() const override { return QStringLiteral("QSQLITE"); }
  void configure(QSqlDatabase& db) const override;
  Result beforeOpen() override;
  Result prepare(QSqlDatabase& db) override;
  Result begin(QSqlQuery& query) override;
  Result readVersion(QSqlQuery& query, int* version) override;
  Result writeVersion(QSqlQuery& query, int version) override;
  QString dialect(QString statement) const override;
  Result::Kind kindOf(const QSqlError& error) const override;
  bool refuses(const QSqlError& error) const override;
};
