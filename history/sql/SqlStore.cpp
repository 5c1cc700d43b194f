// The schema and its migrations, shared by both stores, and the statements that apply the
// journal's records.
#include "history/sql/SqlStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <span>

#include <sys/socket.h>

#include "history/record/DeviceRecord.h"
#include "platform/LogCategories.h"

namespace {

// Step n brings a store of schema version n to version n + 1. "{id}" is the dialect's
// generated row id. Version 3 keeps the table "updates" (one row per device and run) as
// readers of earlier versions know it, lets unknown values be NULL, and adds the runs, so that
// a run can be stored before it has ended. Version 4 names each run by a unique id and its bench
// PC, and gives each row the position in its run's journal of the record that wrote it last, so
// that a replayed record never overwrites a later one. Version 5 gives each row the SHA-256 of
// the package INI file its library was given and of the folder's release list.
constexpr const char* kToVersion1[] = {
    "CREATE TABLE updates ("
    " id {id},"
    " time TEXT NOT NULL,"
    " folder TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " serial TEXT NOT NULL,"
    " device_index INTEGER NOT NULL,"
    " driver TEXT NOT NULL,"
    " firmware_before TEXT NOT NULL,"
    " package TEXT NOT NULL,"
    " outcome TEXT NOT NULL,"
    " library_code INTEGER NOT NULL,"
    " firmware_after TEXT NOT NULL)"};
// Looking up a device by its serial is what support asks for.
constexpr const char* kToVersion2[] = {"CREATE INDEX updates_serial ON updates (serial)"};
constexpr const char* kToVersion3[] = {
    "CREATE TABLE runs ("
    " id {id},"
    " started TEXT NOT NULL,"
    " ended TEXT,"
    " folder TEXT NOT NULL,"
    " state TEXT NOT NULL)",
    // The rows of one earlier run share its start time and folder.
    "INSERT INTO runs (started, folder, state)"
    " SELECT time, folder, 'completed' FROM updates GROUP BY time, folder ORDER BY MIN(id)",
    "CREATE TABLE updates_v3 ("
    " id {id},"
    " run INTEGER NOT NULL REFERENCES runs (id),"
    " position INTEGER NOT NULL,"
    " time TEXT NOT NULL,"
    " folder TEXT NOT NULL,"
    " device TEXT NOT NULL,"
    " serial TEXT NOT NULL,"
    " device_index INTEGER NOT NULL,"
    " driver TEXT NOT NULL,"
    " firmware_before TEXT,"
    " package TEXT,"
    " outcome TEXT NOT NULL,"
    " library_code INTEGER,"
    " firmware_after TEXT)",
    "INSERT INTO updates_v3 (id, run, position, time, folder, device, serial, device_index,"
    " driver, firmware_before, package, outcome, library_code, firmware_after)"
    " SELECT u.id, r.id, ROW_NUMBER() OVER (PARTITION BY u.time, u.folder ORDER BY u.id) - 1,"
    " u.time, u.folder, u.device, u.serial, u.device_index, u.driver, u.firmware_before,"
    " u.package, u.outcome, u.library_code, u.firmware_after"
    " FROM updates u JOIN runs r ON r.started = u.time AND r.folder = u.folder",
    "DROP TABLE updates", "ALTER TABLE updates_v3 RENAME TO updates",
    "CREATE INDEX updates_serial ON updates (serial)",
    // The history window sorted by device reads this index in order instead of sorting.
    "CREATE INDEX updates_device ON updates (device)",
    "CREATE UNIQUE INDEX updates_run ON updates (run, position)",
    "CREATE INDEX runs_unfinished ON runs (started) WHERE state = 'started'"};
constexpr const char* kToVersion4[] = {
    "ALTER TABLE runs ADD COLUMN uuid TEXT", "ALTER TABLE runs ADD COLUMN bench TEXT",
    "ALTER TABLE updates ADD COLUMN seq INTEGER NOT NULL DEFAULT 0",
    "CREATE UNIQUE INDEX runs_uuid ON runs (uuid)",
    // A line's history is read newest first across every bench.
    "CREATE INDEX updates_time ON updates (time)"};
// What each update was: its own times, the library's words on a failure, the package bytes it
// was given; and the program that wrote the run.
constexpr const char* kToVersion5[] = {"ALTER TABLE updates ADD COLUMN device_started TEXT",
                                       "ALTER TABLE updates ADD COLUMN device_ended TEXT",
                                       "ALTER TABLE updates ADD COLUMN duration_ms INTEGER",
                                       "ALTER TABLE updates ADD COLUMN error_text TEXT",
                                       "ALTER TABLE updates ADD COLUMN package_ini TEXT",
                                       "ALTER TABLE updates ADD COLUMN package_sha256 TEXT",
                                       "ALTER TABLE updates ADD COLUMN release_list_sha256 TEXT",
                                       "ALTER TABLE runs ADD COLUMN program_version TEXT"};
constexpr std::span<const char* const> kMigrations[] = {kToVersion1, kToVersion2, kToVersion3,
                                                        kToVersion4, kToVersion5};
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

// Writing one device's row, whether it is new or known already; a record older than the one
// that wrote the row last changes nothing. Every field of the record is bound by its name.
QString upsertDeviceStatement() {
  QStringList columns{QStringLiteral("run"), QStringLiteral("position"), QStringLiteral("time"),
                      QStringLiteral("folder"), QStringLiteral("seq")};
  QStringList updates{QStringLiteral("seq = excluded.seq")};
  for (const DeviceRecordField& field : deviceRecordFields()) {
    columns << field.column;
    updates << field.column + QStringLiteral(" = excluded.") + field.column;
  }
  QStringList placeholders;
  for (const QString& column : std::as_const(columns)) placeholders << u':' + column;
  return QStringLiteral("INSERT INTO updates (") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
         QStringLiteral(") ON CONFLICT (run, position) DO UPDATE SET ") +
         updates.join(QStringLiteral(", ")) + QStringLiteral(" WHERE updates.seq < excluded.seq");
}

// The unfinished runs of one bench begun before a time, but the live one.
constexpr auto kUnfinished =
    "SELECT id FROM runs WHERE state = 'started' AND started < ? AND (bench = ? OR bench IS NULL)"
    " AND (uuid IS NULL OR uuid <> ?)";

// A journal value as its column stores it: a NOT NULL column never gets NULL, even for a value
// that was never set.
QVariant columnValue(const QJsonValue& v, const DeviceRecordField& field) {
  if (v.isNull() || v.isUndefined()) {
    if (!field.notNull) return {};
    return field.number ? QVariant(0) : QVariant(QStringLiteral(""));
  }
  if (field.number) return v.toInteger();
  return v.toString();
}

}  // namespace

QString SqlStore::newConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("zorvaflash-history-%1").arg(next++);
}

QString SqlStore::missingDriver(const StoreAddress& address) {
  const bool postgres = address.kind == StoreAddress::Postgres;
  if (QSqlDatabase::isDriverAvailable(postgres ? QStringLiteral("QPSQL")
                                               : QStringLiteral("QSQLITE")))
    return {};
  return postgres ? QCoreApplication::translate("HistoryStore",
                                                "Qt's PostgreSQL driver is not installed (install "
                                                "the package libqt6sql6-psql)")
                  : QCoreApplication::translate("HistoryStore",
                                                "Qt's SQLite driver is not installed (install the "
                                                "package libqt6sql6-sqlite)");
}

SqlStore::SqlStore(StoreAddress address)
    : m_address(std::move(address)), m_connection(newConnectionName()) {}

SqlStore::~SqlStore() { close(); }

void SqlStore::close() {
  m_ready = false;
  {
    const std::lock_guard lock(m_socketMutex);
    m_socket = -1;
  }
  if (!QSqlDatabase::contains(m_connection)) return;
  // Every handle on the connection is gone before it is removed, or Qt warns about it.
  QSqlDatabase::database(m_connection, false).close();
  QSqlDatabase::removeDatabase(m_connection);
}

void SqlStore::interrupt() {
  const std::lock_guard lock(m_socketMutex);
  m_interrupted = true;
  // The call waiting on the socket returns at once; the connection is closed on its own thread.
  if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

SqlStore::Result SqlStore::failure(const QSqlError& error) const {
  return {kindOf(error), problemText(error), error.text()};
}

SqlStore::Result SqlStore::execute(QSqlQuery& query, const QString& statement) const {
  return query.exec(statement) ? Result{} : failure(query.lastError());
}

SqlStore::Result SqlStore::open() {
  if (m_interrupted)
    return {Result::Unreachable,
            QCoreApplication::translate("HistoryStore", "the program is ending"),
            {}};
  if (m_ready) return {};
  if (!m_address.problem.isEmpty()) return {Result::Failed, m_address.problem, {}};
  if (QString missing = missingDriver(m_address); !missing.isEmpty())
    return {Result::Failed, missing, {}};
  if (Result ready = beforeOpen(); ready.kind != Result::Done) return ready;
  Result opened = connect();
  if (opened.kind != Result::Done) {
    close();
    return opened;
  }
  if (Result migrated = migrate(); migrated.kind != Result::Done) return migrated;
  m_ready = true;
  return {};
}

SqlStore::Result SqlStore::connect() {
  QSqlDatabase db = QSqlDatabase::contains(m_connection)
                        ? QSqlDatabase::database(m_connection, false)
                        : QSqlDatabase::addDatabase(driver(), m_connection);
  if (!db.isOpen()) {
    configure(db);
    if (!db.open()) return failure(db.lastError());
  }
  {
    const std::lock_guard lock(m_socketMutex);
    m_socket = socketOf(db);
    // An interrupt while the connection was being made.
    if (m_interrupted && m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
  }
  return prepare(db);
}

SqlStore::Result SqlStore::checkWritable() {
  if (Result opened = open(); opened.kind != Result::Done) return opened;
  QSqlQuery query(QSqlDatabase::database(m_connection, false));
  if (Result begun = begin(query); begun.kind != Result::Done) return begun;
  query.prepare(
      QStringLiteral("INSERT INTO runs (uuid, started, folder, bench, state)"
                     " VALUES (?, ?, '', ?, 'started')"));
  query.addBindValue(QString(QStringLiteral("check-") + m_connection));
  query.addBindValue(QStringLiteral("1970-01-01T00:00:00Z"));
  query.addBindValue(QStringLiteral("check"));
  Result written = query.exec() ? Result{} : failure(query.lastError());
  if (!query.exec(QStringLiteral("ROLLBACK")) && written.kind == Result::Done)
    written = failure(query.lastError());
  return written;
}

SqlStore::Result SqlStore::inTransaction(const std::function<Result(QSqlQuery&)>& body) {
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery query(db);
  if (Result begun = begin(query); begun.kind != Result::Done) return begun;
  Result outcome = body(query);
  if (outcome.kind == Result::Done) outcome = execute(query, QStringLiteral("COMMIT"));
  if (outcome.kind != Result::Done) query.exec(QStringLiteral("ROLLBACK"));
  return outcome;
}

// One step per transaction; the version is read inside it, after the dialect's schema lock, so
// that two programs opening an old store at once do not both take the same step.
SqlStore::Result SqlStore::migrate() {
  for (;;) {
    int stepped = -1;
    const Result outcome = inTransaction([&](QSqlQuery& query) -> Result {
      if (Result locked = lockSchema(query); locked.kind != Result::Done) return locked;
      int version = 0;
      if (Result read = readVersion(query, &version); read.kind != Result::Done) return read;
      if (version > kSchemaVersion)
        return {Result::Failed,
                QCoreApplication::translate("HistoryStore",
                                            "it was written by a newer version of this program"),
                {}};
      if (version == kSchemaVersion) return {};
      for (const char* statement : kMigrations[version])
        if (Result done = execute(query, dialect(QString::fromLatin1(statement)));
            done.kind != Result::Done)
          return done;
      stepped = version + 1;
      return writeVersion(query, stepped);
    });
    if (outcome.kind != Result::Done || stepped < 0) return outcome;
    qCDebug(lcHistory) << "history schema brought to version" << stepped;
  }
}

// `run` is the run's id, start and folder.
SqlStore::Result SqlStore::upsertDevice(QSqlQuery& query, const QVariantList& run, int position,
                                        int seq, const QJsonObject& device) {
  query.bindValue(QStringLiteral(":run"), run.value(0));
  query.bindValue(QStringLiteral(":position"), position);
  query.bindValue(QStringLiteral(":time"), run.value(1));
  query.bindValue(QStringLiteral(":folder"), run.value(2));
  query.bindValue(QStringLiteral(":seq"), seq);
  for (const DeviceRecordField& field : deviceRecordFields())
    query.bindValue(u':' + field.column, columnValue(device.value(field.column), field));
  return query.exec() ? Result{} : failure(query.lastError());
}

SqlStore::Result SqlStore::applyRecord(QSqlQuery& query, QSqlQuery& upsert,
                                       const QVariantList& runRow, const QJsonObject& record) {
  const QString kind = record.value(QStringLiteral("kind")).toString();
  const int seq = record.value(QStringLiteral("seq")).toInt();
  const qint64 run = runRow.value(0).toLongLong();
  auto upsertAll = [&](const QJsonArray& devices) -> Result {
    for (qsizetype i = 0; i < devices.size(); ++i)
      if (Result r = upsertDevice(upsert, runRow, static_cast<int>(i), seq, devices[i].toObject());
          r.kind != Result::Done)
        return r;
    return {};
  };
  if (kind == u"begin") return upsertAll(record.value(QStringLiteral("devices")).toArray());
  if (kind == u"device")
    return upsertDevice(upsert, runRow, record.value(QStringLiteral("position")).toInt(), seq,
                        record.value(QStringLiteral("device")).toObject());
  if (kind == u"end") {
    if (Result r = upsertAll(record.value(QStringLiteral("devices")).toArray());
        r.kind != Result::Done)
      return r;
    query.prepare(QStringLiteral(
        "UPDATE runs SET state = 'completed', ended = ? WHERE id = ? AND state <> 'completed'"));
    query.addBindValue(record.value(QStringLiteral("ended")).toString());
    query.addBindValue(run);
    return query.exec() ? Result{} : failure(query.lastError());
  }
  if (kind == u"interrupted") {
    query.prepare(
        QStringLiteral("UPDATE updates SET outcome = CASE outcome WHEN 'programming' THEN"
                       " 'interrupted' ELSE 'not-reached' END"
                       " WHERE run = ? AND outcome IN ('pending', 'programming')"));
    query.addBindValue(run);
    if (!query.exec()) return failure(query.lastError());
    query.prepare(
        QStringLiteral("UPDATE runs SET state = 'interrupted' WHERE id = ? AND state = 'started'"));
    query.addBindValue(run);
    return query.exec() ? Result{} : failure(query.lastError());
  }
  qCWarning(lcHistory) << "a journal record of an unknown kind is skipped:" << kind;
  return {};
}

SqlStore::Result SqlStore::apply(const QList<RunRecords>& runs) {
  if (Result opened = open(); opened.kind != Result::Done) return opened;
  // One transaction for them all: a start that replays many runs waits for one commit.
  return inTransaction([&](QSqlQuery& query) -> Result {
    QSqlQuery upsert(QSqlDatabase::database(m_connection, false));
    if (!upsert.prepare(upsertDeviceStatement())) return failure(upsert.lastError());
    for (const RunRecords& run : runs)
      if (Result applied = applyRun(query, upsert, run); applied.kind != Result::Done)
        return applied;
    return {};
  });
}

SqlStore::Result SqlStore::applyRun(QSqlQuery& query, QSqlQuery& upsert, const RunRecords& run) {
  const QString& runId = run.runId;
  for (const QJsonObject& record : run.records) {
    if (record.value(QStringLiteral("kind")).toString() != u"begin") continue;
    query.prepare(
        QStringLiteral("INSERT INTO runs (uuid, started, folder, bench, state, program_version)"
                       " VALUES (?, ?, ?, ?, 'started', ?) ON CONFLICT (uuid) DO NOTHING"));
    query.addBindValue(runId);
    query.addBindValue(record.value(QStringLiteral("started")).toString(QStringLiteral("")));
    query.addBindValue(record.value(QStringLiteral("folder")).toString(QStringLiteral("")));
    query.addBindValue(record.value(QStringLiteral("bench")).toString());
    query.addBindValue(record.value(QStringLiteral("program_version")).toString());
    if (!query.exec()) return failure(query.lastError());
  }
  query.prepare(QStringLiteral("SELECT id, started, folder FROM runs WHERE uuid = ?"));
  query.addBindValue(runId);
  if (!query.exec()) return failure(query.lastError());
  if (!query.next())
    return {Result::Failed,
            QCoreApplication::translate("HistoryStore", "the journal of run %1 has no start")
                .arg(runId),
            {}};
  const QVariantList runRow{query.value(0).toLongLong(), query.value(1).toString(),
                            query.value(2).toString()};
  query.finish();
  for (const QJsonObject& record : run.records)
    if (Result applied = applyRecord(query, upsert, runRow, record); applied.kind != Result::Done)
      return applied;
  return {};
}

SqlStore::Result SqlStore::settleUnfinished(const QString& bench, const QString& before,
                                            const QString& live, int* marked) {
  if (Result opened = open(); opened.kind != Result::Done) return opened;
  return inTransaction([&](QSqlQuery& query) -> Result {
    const QString unfinished = QString::fromLatin1(kUnfinished);
    query.prepare(QStringLiteral("UPDATE updates SET outcome = CASE outcome WHEN 'programming' THEN"
                                 " 'interrupted' ELSE 'not-reached' END"
                                 " WHERE outcome IN ('pending', 'programming') AND run IN (") +
                  unfinished + u')');
    for (const QString& v : {before, bench, live}) query.addBindValue(v);
    if (!query.exec()) return failure(query.lastError());
    query.prepare(QStringLiteral("UPDATE runs SET state = 'interrupted' WHERE id IN (") +
                  unfinished + u')');
    for (const QString& v : {before, bench, live}) query.addBindValue(v);
    if (!query.exec()) return failure(query.lastError());
    *marked = query.numRowsAffected();
    return {};
  });
}
