// PostgreSQL's connection, schema lock and error codes for the update history.
#include "history/sql/PostgresStore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The advisory lock that orders first use and migrations among the bench PCs; any fixed number
// that no other program of the line's server uses.
constexpr qint64 kSchemaLock = 0x7a6f7276;

QString postgresText(const char* text) { return QCoreApplication::translate("HistoryStore", text); }

bool unreachable(const QSqlError& error) {
  const QString state = error.nativeErrorCode();
  // Class 08: connection exceptions; 57P01-57P03: the server shuts down or is starting.
  // No SQLSTATE at all: libpq's own failure, the connection lost on the way.
  return error.type() == QSqlError::ConnectionError || state.isEmpty() || state.startsWith(u"08") ||
         state.startsWith(u"57P");
}

}  // namespace

void PostgresStore::configureFor(QSqlDatabase& db, const StoreAddress& address) {
  db.setHostName(address.host);
  if (address.port > 0) db.setPort(address.port);
  db.setUserName(address.user);
  db.setDatabaseName(address.database);
  // No password here: libpq takes it from ~/.pgpass or PGPASSFILE itself.
  QString options =
      QStringLiteral("connect_timeout=%1;application_name=zorvaflash").arg(kConnectTimeoutSeconds);
  if (!address.sslMode.isEmpty()) options += QStringLiteral(";sslmode=") + address.sslMode;
  db.setConnectOptions(options);
}

QString PostgresStore::postgresProblem(const QSqlError& error) {
  const QString state = error.nativeErrorCode();
  const QString words = error.text();
  if (words.contains(QStringLiteral("password"), Qt::CaseInsensitive))
    return postgresText(QT_TRANSLATE_NOOP(
        "HistoryStore",
        "the server asks for a password that ~/.pgpass (or the file PGPASSFILE names) does not "
        "hold"));
  if (state.startsWith(u"28"))
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server does not let this user in"));
  if (state == u"3D000")
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the database does not exist"));
  if (state == u"42501")
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "there is no permission to write it"));
  if (state.startsWith(u"53"))
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server is out of space or memory"));
  if (unreachable(error))
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server cannot be reached"));
  return state.isEmpty()
             ? postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the database reported an error"))
             : postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the database reported error %1"))
                   .arg(state);
}

QString PostgresStore::problemText(const QSqlError& error) const { return postgresProblem(error); }

SqlStore::Result::Kind PostgresStore::kindOf(const QSqlError& error) const {
  const QString state = error.nativeErrorCode();
  // Serialization failures and deadlocks: another bench's transaction won; try again.
  if (state == u"40001" || state == u"40P01" || state == u"55P03") return Result::Busy;
  return unreachable(error) ? Result::Unreachable : Result::Failed;
}

bool PostgresStore::refuses(const QSqlError& error) const {
  // Class 22: a value the column cannot hold; class 23: a constraint.
  const QString state = error.nativeErrorCode();
  return state.startsWith(u"22") || state.startsWith(u"23");
}

SqlStore::Result PostgresStore::begin(QSqlQuery& query) {
  return execute(query, QStringLiteral("BEGIN"));
}

SqlStore::Result PostgresStore::lockSchema(QSqlQuery& query) {
  // Held to the end of the transaction: the bench PCs that use a new server at once create its
  // tables one after the other.
  return execute(query, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock));
}

SqlStore::Result PostgresStore::readVersion(QSqlQuery& query, int* version) {
  // Asked first rather than CREATE ... IF NOT EXISTS, which tells the client's stderr about it.
  if (!query.exec(QStringLiteral("SELECT to_regclass('history_schema') IS NULL")) || !query.next())
    return failure(query.lastError());
  const bool missing = query.value(0).toBool();
  query.finish();
  if (missing) {
    if (Result made = execute(
            query, QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)"));
        made.kind != Result::Done)
      return made;
  }
  if (!query.exec(QStringLiteral("SELECT MAX(version) FROM history_schema")))
    return failure(query.lastError());
  *version = query.next() ? query.value(0).toInt() : 0;
  query.finish();
  return {};
}

SqlStore::Result PostgresStore::writeVersion(QSqlQuery& query, int version) {
  if (Result cleared = execute(query, QStringLiteral("DELETE FROM history_schema"));
      cleared.kind != Result::Done)
    return cleared;
  return execute(query,
                 QStringLiteral("INSERT INTO history_schema (version) VALUES (%1)").arg(version));
}

QString PostgresStore::dialect(QString statement) const {
  return statement.replace(QStringLiteral("{id}"),
                           QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
}
