// The history's SELECT for people and scripts, in either store's dialect, over a read-only
// connection.
#include "history/sql/SqlHistoryReader.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "history/HistoryModel.h"
#include "history/sql/PostgresStore.h"
#include "history/sql/SqlStore.h"
#include "history/sql/SqliteStore.h"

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

// What a reading error means, in plain words.
QString historyProblem(const QSqlDatabase& db, const QSqlError& error) {
  if (!isPostgres(db)) return SqliteStore::sqliteProblem(error);
  // A server whose history has no table yet has recorded nothing.
  if (error.nativeErrorCode() == u"42P01") return nothingRecordedText();
  return PostgresStore::postgresProblem(error);
}

// The rows `filter` keeps, on failure with `problem` set.
QSqlQuery selectHistory(QSqlDatabase& db, const HistoryFilter& filter, QString* problem) {
  const bool postgres = isPostgres(db);
  QString sql = QStringLiteral("SELECT ");
  for (int c = 0; c < HistoryModel::kColumnCount; ++c)
    sql += (c > 0 ? QStringLiteral(", u.") : QStringLiteral("u.")) +
           QString::fromLatin1(HistoryModel::field(c));
  if (filter.withBench && filter.withDigests)
    sql += QStringLiteral(", r.bench, u.package_sha256, u.release_list_sha256");
  else if (filter.withBench)
    sql += QStringLiteral(", r.bench");
  sql += filter.withBench ? QStringLiteral(" FROM updates u JOIN runs r ON r.id = u.run")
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

}  // namespace

std::unique_ptr<HistoryReader> SqlHistoryReader::open(const StoreAddress& address,
                                                      QString* problem) {
  QString why = address.problem;
  if (why.isEmpty()) why = SqlStore::missingDriver(address);
  const bool postgres = address.kind == StoreAddress::Postgres;
  // Nothing is created just to be looked at.
  if (why.isEmpty() && !postgres && !QFileInfo::exists(address.path)) why = nothingRecordedText();
  if (!why.isEmpty()) {
    if (problem != nullptr) *problem = why;
    return nullptr;
  }
  auto reader = std::unique_ptr<SqlHistoryReader>(new SqlHistoryReader);
  QSqlDatabase db = QSqlDatabase::addDatabase(
      postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), reader->m_connection);
  if (postgres) {
    PostgresStore::configureFor(db, address);
  } else {
    db.setDatabaseName(address.path);
    // A reader never waits long for a program that holds the database.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
  }
  if (db.open()) return reader;
  if (problem != nullptr) *problem = historyProblem(db, db.lastError());
  db = QSqlDatabase();  // not in use when the reader removes it
  return nullptr;
}

SqlHistoryReader::SqlHistoryReader() : m_connection(SqlStore::newConnectionName()) {}

SqlHistoryReader::~SqlHistoryReader() {
  QSqlDatabase::database(m_connection, false).close();
  QSqlDatabase::removeDatabase(m_connection);
}

QString SqlHistoryReader::select(const HistoryFilter& filter,
                                 const std::function<void(const QVariantList& row)>& row) {
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QString problem;
  QSqlQuery query = selectHistory(db, filter, &problem);
  const int columns =
      HistoryModel::kColumnCount + (filter.withBench ? (filter.withDigests ? 3 : 1) : 0);
  QVariantList values(columns);
  while (problem.isEmpty() && query.next()) {
    for (int c = 0; c < columns; ++c) values[c] = query.value(c);
    row(values);
  }
  if (problem.isEmpty() && query.lastError().isValid())
    problem = historyProblem(db, query.lastError());
  return problem;
}
