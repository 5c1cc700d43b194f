// The history's SELECT for people and scripts, in either store's dialect.
#include "history/HistoryQuery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>

#include "history/HistoryModel.h"
#include "history/PostgresStore.h"
#include "history/SqliteStore.h"

namespace {

// The text of a LIKE pattern that matches `text` anywhere, its wildcards taken literally.
QString containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\"));
  escaped.replace(u'%', QStringLiteral("\\%"));
  escaped.replace(u'_', QStringLiteral("\\_"));
  return u'%' + escaped + u'%';
}

bool isPostgres(const QSqlDatabase& db) { return db.driverName() == u"QPSQL"; }

}  // namespace

QString openHistory(const StoreAddress& address, const QString& name) {
  if (!address.problem.isEmpty()) return address.problem;
  const bool postgres = address.kind == StoreAddress::Postgres;
  const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
  if (!QSqlDatabase::isDriverAvailable(driver))
    return postgres ? QCoreApplication::translate("HistoryStore",
                                                  "Qt's PostgreSQL driver is not installed "
                                                  "(install the package libqt6sql6-psql)")
                    : QCoreApplication::translate("HistoryStore",
                                                  "Qt's SQLite driver is not installed (install "
                                                  "the package libqt6sql6-sqlite)");
  // Nothing is created just to be looked at.
  if (!postgres && !QFileInfo::exists(address.path)) return nothingRecordedText();
  QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
  if (postgres) {
    PostgresStore::configureFor(db, address);
  } else {
    db.setDatabaseName(address.path);
    // A reader never waits long for a program that holds the database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
  }
  if (db.open()) return {};
  return historyProblem(db, db.lastError());
}

QString nothingRecordedText() {
  return QCoreApplication::translate("HistoryQuery", "No update has been recorded yet.");
}

void closeHistory(const QString& name) {
  if (!QSqlDatabase::contains(name)) return;
  QSqlDatabase::database(name, false).close();
  QSqlDatabase::removeDatabase(name);
}

QString historyProblem(const QSqlDatabase& db, const QSqlError& error) {
  if (!isPostgres(db)) return SqliteStore::sqliteProblem(error);
  // A server whose history has no table yet has recorded nothing.
  if (error.nativeErrorCode() == u"42P01") return nothingRecordedText();
  return PostgresStore::postgresProblem(error);
}

QSqlQuery selectHistory(QSqlDatabase& db, const HistoryFilter& filter, QString* problem) {
  const bool postgres = isPostgres(db);
  QString sql = QStringLiteral("SELECT ");
  for (int c = 0; c < HistoryModel::kColumnCount; ++c)
    sql += (c > 0 ? QStringLiteral(", u.") : QStringLiteral("u.")) +
           QString::fromLatin1(HistoryModel::field(c));
  sql += filter.withBench ? QStringLiteral(", r.bench FROM updates u JOIN runs r ON r.id = u.run")
                          : QStringLiteral(" FROM updates u");
  // Every text of the user's is bound as a value, never made part of the statement.
  const QString like =
      postgres ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'");
  QStringList conditions;
  QVariantList values;
  if (!filter.nameOrSerial.isEmpty()) {
    conditions << QStringLiteral("(u.device") + like + QStringLiteral(" OR u.serial") + like + u')';
    values << containsPattern(filter.nameOrSerial) << containsPattern(filter.nameOrSerial);
  }
  if (!filter.serial.isEmpty()) {
    conditions << QStringLiteral("u.serial = ?");
    values << filter.serial;
  }
  if (!filter.device.isEmpty()) {
    conditions << QStringLiteral("u.device") + like;
    values << containsPattern(filter.device);
  }
  if (!filter.since.isEmpty()) {
    conditions << QStringLiteral("u.time >= ?");
    values << filter.since;
  }
  if (!conditions.isEmpty())
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  const QString direction =
      filter.order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  // A per-user file holds its rows in the order of its runs, so the row id sorts it by time
  // without sorting; a line's server gets rows from many benches, late ones too.
  const QString key =
      filter.sortColumn != HistoryModel::Time
          ? QStringLiteral("u.") + QString::fromLatin1(HistoryModel::field(filter.sortColumn))
      : postgres ? QStringLiteral("u.time")
                 : QString();
  sql += QStringLiteral(" ORDER BY ");
  if (!key.isEmpty()) sql += key + direction + QStringLiteral(", ");
  sql += QStringLiteral("u.id") + direction;
  if (filter.limit >= 0) sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
  if (filter.offset > 0) sql += QStringLiteral(" OFFSET %1").arg(filter.offset);

  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (query.prepare(sql)) {
    for (const QVariant& value : std::as_const(values)) query.addBindValue(value);
    if (query.exec()) return query;
  }
  if (problem != nullptr) *problem = historyProblem(db, query.lastError());
  return query;
}
