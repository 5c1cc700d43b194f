// PostgreSQL's connection, session settings, schema lock and error codes for the update history.
#include "history/sql/PostgresStore.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <dlfcn.h>

#include "history/HistoryReader.h"
#include "platform/LogCategories.h"

namespace {

// The advisory lock that orders first use and migrations among the bench PCs; any fixed number
// that no other program of the line's server uses.
constexpr qint64 kSchemaLock = 0x7a6f7276;

QString postgresText(const char* text) { return QCoreApplication::translate("HistoryStore", text); }

// The SQLSTATE of an error; for a connection that failed (Qt gives no code then), read from
// libpq's message, which carries the server's words.
QString stateOf(const QSqlError& error) {
  if (!error.nativeErrorCode().isEmpty()) return error.nativeErrorCode();
  const QString words = error.text();
  auto says = [&](const char* phrase) {
    return words.contains(QLatin1StringView(phrase), Qt::CaseInsensitive);
  };
  if (says("database \"") && says("does not exist")) return QStringLiteral("3D000");
  if (says("password authentication failed") || says("no password supplied"))
    return QStringLiteral("28P01");
  if ((says("role \"") && says("does not exist")) || says("no pg_hba.conf entry") ||
      says("authentication failed"))
    return QStringLiteral("28000");
  return {};
}

bool unreachable(const QSqlError& error) {
  const QString state = stateOf(error);
  // Class 08: connection exceptions; 57P01-57P03: the server shuts down or is starting.
  // No SQLSTATE at all: libpq's own failure, the connection lost on the way.
  return state.isEmpty() || state.startsWith(u"08") || state.startsWith(u"57P");
}

// A value in libpq's connection string: quoted, with its quotes and backslashes escaped.
QString quoted(QString value) {
  value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
  return u'\'' + value + u'\'';
}

// libpq's own functions, from the copy Qt's driver has loaded: this program links no libpq.
struct PGconn;
using NoticeProcessor = void (*)(void*, const char*);
struct Libpq {
  NoticeProcessor (*setNoticeProcessor)(PGconn*, NoticeProcessor, void*) = nullptr;
  int (*socket)(const PGconn*) = nullptr;
};
const Libpq& libpq() {
  static const Libpq loaded = [] {
    Libpq functions;
    if (void* library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD)) {
      functions.setNoticeProcessor = reinterpret_cast<decltype(functions.setNoticeProcessor)>(
          ::dlsym(library, "PQsetNoticeProcessor"));
      functions.socket = reinterpret_cast<decltype(functions.socket)>(::dlsym(library, "PQsocket"));
    }
    return functions;
  }();
  return loaded;
}

PGconn* connectionOf(const QSqlDatabase& db) {
  const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
  // Qt names the type after libpq's struct or its typedef, by version.
  if (!handle.isValid() ||
      (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(handle.constData());
}

void toTrace(void*, const char* message) {
  qCDebug(lcHistory).noquote() << "the server says:" << QString::fromUtf8(message).trimmed();
}

}  // namespace

void PostgresStore::configureFor(QSqlDatabase& db, const StoreAddress& address) {
  db.setHostName(address.host);
  if (address.port > 0) db.setPort(address.port);
  db.setUserName(address.user);
  db.setDatabaseName(address.database);
  // No password here: libpq takes it from ~/.pgpass or PGPASSFILE itself. The address's values
  // are checked (no ";", StoreAddress) and quoted; Qt separates the options by ";".
  QStringList options{QStringLiteral("application_name=zorvaflash")};
  bool timeoutGiven = false;
  for (const auto& [key, value] : address.options) {
    options << key + u'=' + quoted(value);
    timeoutGiven = timeoutGiven || key == u"connect_timeout";
  }
  if (!timeoutGiven) options << QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
  // A server that went away unseen (a cable, a frozen host) is noticed within half a minute.
  options << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=10")
          << QStringLiteral("keepalives_interval=3") << QStringLiteral("keepalives_count=3")
          << QStringLiteral("tcp_user_timeout=20000");
  options << QStringLiteral(
                 "options='-c statement_timeout=%1 -c lock_timeout=%2 "
                 "-c client_min_messages=error'")
                 .arg(kStatementTimeoutMs)
                 .arg(kLockTimeoutMs);
  db.setConnectOptions(options.join(u';'));
}

void PostgresStore::quietNotices(const QSqlDatabase& db) {
  PGconn* connection = connectionOf(db);
  if (connection != nullptr && libpq().setNoticeProcessor != nullptr)
    libpq().setNoticeProcessor(connection, toTrace, nullptr);
}

SqlStore::Result PostgresStore::prepare(QSqlDatabase& db) {
  quietNotices(db);
  return {};
}

int PostgresStore::socketOf(const QSqlDatabase& db) const {
  PGconn* connection = connectionOf(db);
  return connection != nullptr && libpq().socket != nullptr ? libpq().socket(connection) : -1;
}

QString PostgresStore::postgresProblem(const QSqlError& error) {
  const QString state = stateOf(error);
  if (state == u"28P01")
    return postgresText(QT_TRANSLATE_NOOP(
        "HistoryStore",
        "the server asks for a password that ~/.pgpass (or the file PGPASSFILE names) does not "
        "hold"));
  if (state.startsWith(u"28"))
    return postgresText(QT_TRANSLATE_NOOP(
        "HistoryStore",
        "the server does not let this user in (the role does not exist, or pg_hba.conf has no "
        "line for this bench)"));
  if (state == u"3D000")
    return postgresText(
        QT_TRANSLATE_NOOP("HistoryStore", "the database does not exist on the server"));
  if (state == u"42501")
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "there is no permission to write it"));
  if (state.startsWith(u"53"))
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server is out of space or memory"));
  if (state == u"57014")
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server took too long to answer"));
  if (state == u"55P03")
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "another program holds the history"));
  if (unreachable(error))
    return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the server cannot be reached"));
  return postgresText(QT_TRANSLATE_NOOP("HistoryStore", "the database reported error %1"))
      .arg(state);
}

QString PostgresStore::problemText(const QSqlError& error) const { return postgresProblem(error); }

SqlStore::Result::Kind PostgresStore::kindOf(const QSqlError& error) const {
  if (interrupted()) return Result::Unreachable;
  const QString state = stateOf(error);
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

// Sent when the transaction commits, and not at all when it is rolled back: a window or
// `history --follow` reads the history again.
SqlStore::Result PostgresStore::announceWrite(QSqlQuery& query) {
  return execute(query, QStringLiteral("NOTIFY ") + QLatin1StringView(kHistoryChannel));
}

// Held to the end of the transaction: the bench PCs that use a new server at once create its
// tables one after the other.
SqlStore::Result PostgresStore::tryLockSchema(QSqlQuery& query, bool* locked) {
  if (!query.exec(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(kSchemaLock)) ||
      !query.next())
    return failure(query.lastError());
  *locked = query.value(0).toBool();
  query.finish();
  return {};
}

SqlStore::Result PostgresStore::versionTableMissing(QSqlQuery& query, bool* missing) {
  // Asked rather than CREATE ... IF NOT EXISTS, which tells the client about it as a notice. The
  // catalog is read as a table, with this statement's snapshot: a lookup by name (to_regclass)
  // may answer from this session's cache, from before another bench made the table.
  if (!query.exec(QStringLiteral("SELECT COUNT(*) = 0 FROM pg_catalog.pg_tables WHERE schemaname ="
                                 " current_schema() AND tablename = 'history_schema'")) ||
      !query.next())
    return failure(query.lastError());
  *missing = query.value(0).toBool();
  query.finish();
  return {};
}

// Only reads: a store without the version table is at version 0, and the table is made when the
// first step is written, under the schema lock.
SqlStore::Result PostgresStore::readVersion(QSqlQuery& query, int* version) {
  bool missing = false;
  if (Result asked = versionTableMissing(query, &missing); asked.kind != Result::Done) return asked;
  *version = 0;
  if (missing) return {};
  if (!query.exec(QStringLiteral("SELECT MAX(version) FROM history_schema")))
    return failure(query.lastError());
  if (query.next()) *version = query.value(0).toInt();
  query.finish();
  return {};
}

SqlStore::Result PostgresStore::writeVersion(QSqlQuery& query, int version) {
  bool missing = false;
  if (Result asked = versionTableMissing(query, &missing); asked.kind != Result::Done) return asked;
  if (Result ready =
          execute(query, missing ? QStringLiteral("CREATE TABLE history_schema (version INTEGER "
                                                  "NOT NULL)")
                                 : QStringLiteral("DELETE FROM history_schema"));
      ready.kind != Result::Done)
    return ready;
  return execute(query,
                 QStringLiteral("INSERT INTO history_schema (version) VALUES (%1)").arg(version));
}

QString PostgresStore::dialect(QString statement) const {
  return statement.replace(QStringLiteral("{id}"),
                           QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
}
