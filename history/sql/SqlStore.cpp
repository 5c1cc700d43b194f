// The schema and its migrations, shared by both stores, and the statements that apply the
// journal's records.
#include "history/sql/SqlStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>

#include <sys/socket.h>

#include "history/record/DeviceRecord.h"
#include "platform/LogCategories.h"

namespace {

// How long a migration tries the schema's lock that another holds, and the longest pause between
// two tries (they begin at a few milliseconds: a migration is short).
constexpr qint64 kSchemaLockWaitMs = 3000;
constexpr std::chrono::milliseconds kSchemaLockLongestPause{25};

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
// was given; the program that wrote the run, and the computer it was recorded on, beside its
// bench name, which people choose and may give twice.
constexpr const char* kToVersion5[] = {"ALTER TABLE updates ADD COLUMN device_started TEXT",
                                       "ALTER TABLE updates ADD COLUMN device_ended TEXT",
                                       "ALTER TABLE updates ADD COLUMN duration_ms INTEGER",
                                       "ALTER TABLE updates ADD COLUMN error_text TEXT",
                                       "ALTER TABLE updates ADD COLUMN package_ini TEXT",
                                       "ALTER TABLE updates ADD COLUMN package_sha256 TEXT",
                                       "ALTER TABLE updates ADD COLUMN release_list_sha256 TEXT",
                                       "ALTER TABLE runs ADD COLUMN program_version TEXT",
                                       "ALTER TABLE runs ADD COLUMN machine TEXT"};
constexpr std::span<const char* const> kMigrations[] = {kToVersion1, kToVersion2, kToVersion3,
                                                        kToVersion4, kToVersion5};
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

// The columns of a device's row, in the order of the statement's placeholders: where it stands
// in its run, then every field of its record.
constexpr int kRowPlaceColumns = 5;  // run, position, time, folder, seq
int deviceColumns() { return kRowPlaceColumns + static_cast<int>(deviceRecordFields().size()); }
// Rows per statement: many, well below either database's limit of placeholders.
constexpr int kRowsPerStatement = 100;
// The placeholder of a row's column in a statement of many rows. Bound by name: Qt finds a
// name's place in a table, where it would first make the name of a place it is given.
const QString& placeholder(int row, int column) {
  static const std::vector<QString> names = [] {
    std::vector<QString> made;
    for (int r = 0; r < kRowsPerStatement; ++r)
      for (int c = 0; c < deviceColumns(); ++c)
        made.push_back(QStringLiteral(":r%1c%2").arg(r).arg(c));
    return made;
  }();
  return names[static_cast<std::size_t>(row * deviceColumns() + column)];
}
// The placeholders of `count` rows.
QString deviceRows(qsizetype count) {
  QStringList rows;
  for (int r = 0; r < count; ++r) {
    QStringList row;
    for (int c = 0; c < deviceColumns(); ++c) row << placeholder(r, c);
    rows << u'(' + row.join(QStringLiteral(", ")) + u')';
  }
  return rows.join(QStringLiteral(", "));
}
// Writing the final state of many devices' rows, new or known already. A record older than the
// one that wrote a row last changes nothing, a final outcome is never turned back to pending or
// programming, and nothing of a run that has ended is rewritten.
const char* upsertDevices() {
  static const QByteArray statement = []() -> QByteArray {
    QByteArray columns = "run, position, time, folder, seq";
    QByteArray updates = "seq = excluded.seq";
    for (const DeviceRecordField& field : deviceRecordFields()) {
      const QByteArray name(field.column.data(), field.column.size());
      columns += ", " + name;
      updates += ", " + name + " = excluded." + name;
    }
    return "INSERT INTO updates (" + columns +
           ") VALUES %1 ON CONFLICT (run, position) DO UPDATE SET " + updates +
           " WHERE updates.seq < excluded.seq"
           " AND (updates.outcome IN ('pending', 'programming')"
           " OR excluded.outcome NOT IN ('pending', 'programming'))"
           " AND EXISTS (SELECT 1 FROM runs WHERE runs.id = updates.run AND runs.state = "
           "'started')";
  }();
  return statement.constData();
}
constexpr auto kInterruptDevices =
    "UPDATE updates SET outcome = CASE outcome WHEN 'programming' THEN 'interrupted'"
    " ELSE 'not-reached' END WHERE run = ? AND outcome IN ('pending', 'programming')"
    " AND EXISTS (SELECT 1 FROM runs WHERE runs.id = updates.run AND runs.state = 'started')";
constexpr auto kInterruptRun =
    "UPDATE runs SET state = 'interrupted' WHERE id = ? AND state = 'started'";

// The unfinished runs of one bench on this machine (or on none known) begun before a time, but
// the live one.
constexpr auto kUnfinished =
    "SELECT id FROM runs WHERE state = 'started' AND started < ? AND (bench = ? OR bench IS NULL)"
    " AND (machine = ? OR machine IS NULL) AND (uuid IS NULL OR uuid <> ?)";
constexpr auto kBenchElsewhere =
    "SELECT 1 FROM runs WHERE bench = ? AND machine IS NOT NULL AND machine <> ? LIMIT 1";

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

// A missing or null member becomes an invalid QVariant, which is bound as NULL: an unknown
// firmware version stays distinct from an empty one.
QVariant value(const QJsonObject& object, const char* key) {
  const QJsonValue v = object.value(QLatin1StringView(key));
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isDouble()) return v.toInteger();
  return v.toString();
}
// A text for a NOT NULL column: never NULL, even for a text that was never set.
QVariant notNullText(const QJsonObject& object, const char* key) {
  return object.value(QLatin1StringView(key)).toString(QStringLiteral(""));
}

}  // namespace

// Qt keeps connections in one table for the whole process, and adding a name a second time
// replaces the first connection. The counter is atomic because stores and readers may be made on
// different threads.
QString SqlStore::newConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("zorvaflash-history-%1").arg(next++);
}

// An empty text means the driver is there. Callers ask before they add a connection, so that
// people read which package to install instead of a driver error.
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

// Only the address and a connection name are kept here; the connection is made by the first
// apply() or settleUnfinished(), through open().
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

// Carries the dialect's verdict on the error, its plain words for people, and the driver's own
// text beside them.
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

// Runs `body` between the dialect's begin and a COMMIT, so its statements take effect together or
// not at all. `body` must use the query it is given, or another on the same connection, and must
// not begin or end a transaction itself.
SqlStore::Result SqlStore::inTransaction(const std::function<Result(QSqlQuery&)>& body) {
  QSqlDatabase db = QSqlDatabase::database(m_connection, false);
  QSqlQuery query(db);
  // Nothing has begun when this fails, so there is nothing to roll back.
  if (Result begun = begin(query); begun.kind != Result::Done) return begun;
  Result outcome = body(query);
  if (outcome.kind == Result::Done) outcome = execute(query, QStringLiteral("COMMIT"));
  // Also reached when the COMMIT itself failed, so that the connection is not left inside a
  // transaction for the next call. The result of the rollback is dropped, and the caller gets the
  // failure that led to it.
  if (outcome.kind != Result::Done) query.exec(QStringLiteral("ROLLBACK"));
  return outcome;
}

// One step per transaction; the version is read inside it, after the dialect's schema lock, so
// that two programs opening an old store at once do not both take the same step. A lock held by
// another is tried again in a new transaction, which sees what the other has made meanwhile.
SqlStore::Result SqlStore::migrate() {
  // A current schema, as at almost every start, is read without the lock, which only a change
  // needs: the bench PCs of a line that start at once do not queue for it.
  int current = -1;
  if (inTransaction([&](QSqlQuery& query) { return readVersion(query, &current); }).kind ==
          Result::Done &&
      current == kSchemaVersion)
    return {};
  QElapsedTimer tried;
  tried.start();
  std::chrono::milliseconds pause{2};
  for (;;) {
    int stepped = -1;
    bool locked = false;
    const Result outcome = inTransaction([&](QSqlQuery& query) -> Result {
      if (Result asked = tryLockSchema(query, &locked); asked.kind != Result::Done || !locked)
        return asked;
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
    if (outcome.kind != Result::Done) return outcome;
    if (!locked) {
      // Anyone with the line's role can hold the lock: tried for a while, never waited on.
      if (interrupted() || tried.elapsed() >= kSchemaLockWaitMs)
        return {
            Result::Busy,
            QCoreApplication::translate(
                "HistoryStore", "another session on the server holds the history's schema lock"),
            {}};
      QThread::msleep(static_cast<unsigned long>(pause.count()));
      pause = std::min(pause * 2, kSchemaLockLongestPause);
      continue;
    }
    if (stepped < 0) return outcome;
    qCDebug(lcHistory) << "history schema brought to version" << stepped;
  }
}

// The statements of one transaction, each prepared once, for each number of rows it takes.
struct SqlStore::Statements {
  explicit Statements(const QSqlDatabase& db) : db(db) {}
  QSqlQuery* get(const QString& text, QSqlError* error) {
    auto found = prepared.find(text);
    if (found != prepared.end()) return &found->second;
    QSqlQuery query(db);
    if (!query.prepare(text)) {
      *error = query.lastError();
      return nullptr;
    }
    return &prepared.emplace(text, std::move(query)).first->second;
  }
  QSqlDatabase db;
  std::map<QString, QSqlQuery> prepared;
};

struct SqlStore::FinalState {
  int seq = 0;
  QJsonObject device;
};

// What a run's records leave to write: its start when among them, each device's last state,
// how it ended; and, from the store, its row (id, start, folder) and whether it is still open.
struct SqlStore::RunPlan {
  const RunRecords* run = nullptr;
  const QJsonObject* begin = nullptr;
  std::map<int, FinalState> finals;
  std::optional<QString> ended;
  bool interrupted = false;
  QVariantList row;
  bool open = false;
};

namespace {

// `text` with "%1" replaced by `count` copies of `item`, comma-separated (or by `separator`).
QString repeated(const char* text, const char* item, qsizetype count,
                 QStringView separator = u", ") {
  QStringList items;
  for (qsizetype i = 0; i < count; ++i) items << QString::fromLatin1(item);
  return QString::fromLatin1(text).arg(items.join(separator));
}

constexpr auto kInsertRuns =
    "INSERT INTO runs (uuid, started, folder, bench, machine, program_version, state) VALUES %1"
    " ON CONFLICT (uuid) DO NOTHING";
constexpr auto kRunRow = "(?, ?, ?, ?, ?, ?, 'started')";
constexpr auto kFindRuns = "SELECT uuid, id, started, folder, state FROM runs WHERE uuid IN (%1)";
// Each run's end time by its id, then the ids.
constexpr auto kCompleteRuns =
    "UPDATE runs SET state = 'completed', ended = CASE id %1 END WHERE state = 'started'"
    " AND id IN (%2)";

// Calls `body` with each chunk of at most `size` items of `items`.
template <typename T, typename Body>
SqlStore::Result inChunks(const std::vector<T>& items, std::size_t size, Body body) {
  for (std::size_t from = 0; from < items.size(); from += size) {
    const std::span<const T> chunk(items.data() + from, std::min(size, items.size() - from));
    if (SqlStore::Result r = body(chunk); r.kind != SqlStore::Result::Done) return r;
  }
  return {};
}

}  // namespace

SqlStore::Result SqlStore::failure(const QSqlError& error, bool runItself) const {
  if (runItself && refuses(error)) {
    // The server's first line, without its severity: "new row ... violates check constraint".
    QString reason = error.databaseText().section(u'\n', 0, 0).trimmed();
    if (reason.startsWith(u"ERROR:")) reason = reason.mid(6).trimmed();
    return {Result::Rejected, reason.isEmpty() ? problemText(error) : reason, error.text()};
  }
  return failure(error);
}

SqlStore::RunPlan SqlStore::plan(const RunRecords& run) {
  RunPlan plan;
  plan.run = &run;
  auto keepLater = [&plan](int position, int seq, const QJsonObject& device) {
    FinalState& state = plan.finals[position];
    if (seq >= state.seq) state = {seq, device};
  };
  for (const QJsonObject& record : run.records) {
    const QString kind = record.value(QStringLiteral("kind")).toString();
    const int seq = record.value(QStringLiteral("seq")).toInt();
    auto all = [&](const QJsonValue& devices) {
      const QJsonArray array = devices.toArray();
      for (qsizetype i = 0; i < array.size(); ++i)
        keepLater(static_cast<int>(i), seq, array[i].toObject());
    };
    if (kind == u"begin") {
      plan.begin = &record;
      all(record.value(QStringLiteral("devices")));
    } else if (kind == u"device") {
      keepLater(record.value(QStringLiteral("position")).toInt(), seq,
                record.value(QStringLiteral("device")).toObject());
    } else if (kind == u"end") {
      all(record.value(QStringLiteral("devices")));
      plan.ended = record.value(QStringLiteral("ended")).toString();
    } else if (kind == u"interrupted") {
      plan.interrupted = true;
    } else {
      qCWarning(lcHistory) << "a journal record of an unknown kind is skipped:" << kind;
    }
  }
  return plan;
}

// Writes `plans` together: their starts, each device's final state, their ends, each kind in
// statements of many rows.
SqlStore::Result SqlStore::writePlans(Statements& statements, const std::vector<RunPlan*>& plans) {
  constexpr std::size_t kRunsPerStatement = 100;
  QSqlError error;
  std::vector<RunPlan*> begun;
  std::map<QString, RunPlan*> byId;
  for (RunPlan* plan : plans) {
    if (plan->begin != nullptr) begun.push_back(plan);
    // One run twice in a batch is written run by run, in order.
    if (!byId.emplace(plan->run->runId, plan).second)
      return {Result::Rejected, QStringLiteral("run %1 twice").arg(plan->run->runId), {}};
  }
  Result result = inChunks(begun, kRunsPerStatement, [&](std::span<RunPlan* const> chunk) {
    QSqlQuery* insert = statements.get(repeated(kInsertRuns, kRunRow, chunk.size()), &error);
    if (insert == nullptr) return failure(error, true);
    int column = 0;
    for (const RunPlan* plan : chunk) {
      insert->bindValue(column++, plan->run->runId);
      insert->bindValue(column++, notNullText(*plan->begin, "started"));
      insert->bindValue(column++, notNullText(*plan->begin, "folder"));
      insert->bindValue(column++, plan->begin->value(QStringLiteral("bench")).toString());
      insert->bindValue(column++, value(*plan->begin, "machine"));
      insert->bindValue(column++, value(*plan->begin, "program_version"));
    }
    return insert->exec() ? Result{} : failure(insert->lastError(), true);
  });
  if (result.kind != Result::Done) return result;
  result = inChunks(plans, kRunsPerStatement, [&](std::span<RunPlan* const> chunk) {
    QSqlQuery* find = statements.get(repeated(kFindRuns, "?", chunk.size()), &error);
    if (find == nullptr) return failure(error);
    int column = 0;
    for (const RunPlan* plan : chunk) find->bindValue(column++, plan->run->runId);
    if (!find->exec()) return failure(find->lastError());
    while (find->next()) {
      RunPlan* plan = byId.at(find->value(0).toString());
      plan->row = {find->value(1).toLongLong(), find->value(2).toString(),
                   find->value(3).toString()};
      plan->open = find->value(4).toString() == u"started";
    }
    find->finish();
    return Result{};
  });
  if (result.kind != Result::Done) return result;
  for (const RunPlan* plan : plans)
    if (plan->row.isEmpty())
      return {Result::Rejected,
              QCoreApplication::translate("HistoryStore", "the journal of run %1 has no start")
                  .arg(plan->run->runId),
              {}};

  // A run the store holds as ended is never rewritten, whatever a journal says of it.
  std::vector<std::pair<const RunPlan*, const std::pair<const int, FinalState>*>> devices;
  std::vector<const RunPlan*> ending, interrupted;
  for (const RunPlan* plan : plans) {
    if (!plan->open) continue;
    for (const auto& final : plan->finals) devices.emplace_back(plan, &final);
    if (plan->ended)
      ending.push_back(plan);
    else if (plan->interrupted)
      interrupted.push_back(plan);
  }
  result = inChunks(devices, kRowsPerStatement, [&](auto chunk) {
    QSqlQuery* upsert =
        statements.get(QString::fromLatin1(upsertDevices()).arg(deviceRows(chunk.size())), &error);
    if (upsert == nullptr) return failure(error, true);
    int row = 0;
    for (const auto& [plan, final] : chunk) {
      const QJsonObject& device = final->second.device;
      int column = 0;
      for (const QVariant& v : {plan->row.value(0), QVariant(final->first), plan->row.value(1),
                                plan->row.value(2), QVariant(final->second.seq)})
        upsert->bindValue(placeholder(row, column++), v);
      for (const DeviceRecordField& field : deviceRecordFields())
        upsert->bindValue(placeholder(row, column++),
                          columnValue(device.value(field.column), field));
      Q_ASSERT(column == deviceColumns());
      ++row;
    }
    return upsert->exec() ? Result{} : failure(upsert->lastError(), true);
  });
  if (result.kind != Result::Done) return result;
  result = inChunks(ending, kRunsPerStatement, [&](std::span<const RunPlan* const> chunk) {
    QSqlQuery* complete =
        statements.get(QString::fromLatin1(kCompleteRuns)
                           .arg(repeated("%1", "WHEN ? THEN ?", chunk.size(), u" "),
                                repeated("%1", "?", chunk.size())),
                       &error);
    if (complete == nullptr) return failure(error, true);
    int column = 0;
    for (const RunPlan* plan : chunk) {
      complete->bindValue(column++, plan->row.value(0));
      complete->bindValue(column++, *plan->ended);
    }
    for (const RunPlan* plan : chunk) complete->bindValue(column++, plan->row.value(0));
    return complete->exec() ? Result{} : failure(complete->lastError(), true);
  });
  if (result.kind != Result::Done) return result;
  for (const RunPlan* plan : interrupted)
    for (const char* text : {kInterruptDevices, kInterruptRun}) {
      QSqlQuery* query = statements.get(QString::fromLatin1(text), &error);
      if (query == nullptr) return failure(error, true);
      query->bindValue(0, plan->row.value(0));
      if (!query->exec()) return failure(query->lastError(), true);
    }
  return {};
}

SqlStore::Result SqlStore::apply(const QList<RunRecords>& runs, QList<Rejection>* rejected) {
  if (Result opened = open(); opened.kind != Result::Done) return opened;
  std::vector<RunPlan> plans;
  plans.reserve(static_cast<std::size_t>(runs.size()));
  for (const RunRecords& run : runs) plans.push_back(plan(run));
  std::vector<RunPlan*> all;
  for (RunPlan& plan : plans) all.push_back(&plan);
  // One transaction for them all: a start that replays many runs waits for one commit. They
  // are written together first; when the store refuses any, they are written again one by one,
  // each behind a savepoint of its own, so that a refused run is undone alone. A single run, as
  // while a run goes on, needs no savepoint: its refusal undoes the whole transaction.
  // The prepared statements outlive the transaction: freed inside one that failed, they would
  // fail too.
  Statements statements(QSqlDatabase::database(m_connection, false));
  if (all.size() == 1) {
    const Result outcome = inTransaction([&](QSqlQuery& query) -> Result {
      const Result written = writePlans(statements, all);
      return written.kind == Result::Done ? announceWrite(query) : written;
    });
    if (outcome.kind != Result::Rejected) return outcome;
    qCDebug(lcHistory) << "run" << all.front()->run->runId << "refused:" << outcome.detail;
    *rejected = {{all.front()->run->runId, outcome.why}};
    return {};
  }
  QList<Rejection> refused;
  const Result outcome = inTransaction([&](QSqlQuery& query) -> Result {
    auto guarded = [&](const std::vector<RunPlan*>& some, const RunRecords* alone) -> Result {
      if (Result saved = execute(query, QStringLiteral("SAVEPOINT runs"));
          saved.kind != Result::Done)
        return saved;
      Result written = writePlans(statements, some);
      if (written.kind == Result::Rejected) {
        if (Result undone = execute(query, QStringLiteral("ROLLBACK TO SAVEPOINT runs"));
            undone.kind != Result::Done)
          return undone;
        if (alone != nullptr) {
          qCDebug(lcHistory) << "run" << alone->runId << "refused:" << written.detail;
          refused.append({alone->runId, written.why});
        }
      } else if (written.kind != Result::Done) {
        return written;
      }
      if (Result released = execute(query, QStringLiteral("RELEASE SAVEPOINT runs"));
          released.kind != Result::Done)
        return released;
      return written.kind == Result::Rejected && alone == nullptr ? written : Result{};
    };
    const auto written = [&]() -> Result {
      if (all.size() > 1) {
        const Result together = guarded(all, nullptr);
        if (together.kind != Result::Rejected) return together;
      }
      for (RunPlan* plan : all)
        if (Result one = guarded({plan}, plan->run); one.kind != Result::Done) return one;
      return {};
    }();
    return written.kind == Result::Done ? announceWrite(query) : written;
  });
  if (outcome.kind == Result::Done) *rejected = refused;
  return outcome;
}

SqlStore::Result SqlStore::settleUnfinished(const Settling& settling, Settled* settled) {
  if (Result opened = open(); opened.kind != Result::Done) return opened;
  return inTransaction([&](QSqlQuery& query) -> Result {
    const QString unfinished = QString::fromLatin1(kUnfinished);
    // Never NULL: "uuid <> NULL" would match no run at all.
    const QString values[] = {settling.before, settling.bench, settling.machine, settling.live};
    auto bindAll = [&] {
      for (const QString& v : values) query.addBindValue(v.isNull() ? QStringLiteral("") : v);
    };
    query.prepare(QStringLiteral("UPDATE updates SET outcome = CASE outcome WHEN 'programming' THEN"
                                 " 'interrupted' ELSE 'not-reached' END"
                                 " WHERE outcome IN ('pending', 'programming') AND run IN (") +
                  unfinished + u')');
    bindAll();
    if (!query.exec()) return failure(query.lastError());
    query.prepare(QStringLiteral("UPDATE runs SET state = 'interrupted' WHERE id IN (") +
                  unfinished + u')');
    bindAll();
    if (!query.exec()) return failure(query.lastError());
    settled->marked = query.numRowsAffected();
    settled->benchElsewhere = false;
    if (!settling.machine.isEmpty()) {
      query.prepare(QString::fromLatin1(kBenchElsewhere));
      query.addBindValue(settling.bench);
      query.addBindValue(settling.machine);
      if (!query.exec()) return failure(query.lastError());
      settled->benchElsewhere = query.next();
      query.finish();
    }
    return settled->marked > 0 ? announceWrite(query) : Result{};
  });
}
