// The history's writer thread: a queue of writes done in order on a connection of its own,
// retried while another program holds the database, and the schema and its migrations.
#include "programming/SqliteUpdateHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "platform/LogCategories.h"

// Named, not anonymous: the writer class, declared in the header, holds them.
namespace sqlite_history {

// What a step of the writer came to.
struct Outcome {
  enum Kind { Done, Busy, Failed } kind = Done;
  QString why;     // Failed: in plain words
  QString detail;  // Failed: the database's own words, for the trace
};

// The run whose rows are being written; lives on the writer thread.
struct CurrentRun {
  qint64 id = 0;  // 0 while it is not stored
  QString started;
  QString folder;
};

}  // namespace sqlite_history

using sqlite_history::CurrentRun;
using sqlite_history::Outcome;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long one statement waits inside SQLite for another program's lock, how long the writer
// pauses before it tries again, and after how long of that the log hears about it.
constexpr int kBusyTimeoutMs = 250;
constexpr auto kRetryPause = 100ms;
constexpr auto kBusyReportAfter = 5s;

// Step n brings a database of schema version n to version n + 1. Version 3 keeps the table
// "updates" (one row per device and run) as readers of earlier versions know it, lets unknown
// values be NULL, and adds the runs, so that a run can be stored before it has ended.
constexpr const char* kToVersion1[] = {
    "CREATE TABLE updates ("
    " id INTEGER PRIMARY KEY,"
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
    " id INTEGER PRIMARY KEY,"
    " started TEXT NOT NULL,"
    " ended TEXT,"
    " folder TEXT NOT NULL,"
    " state TEXT NOT NULL)",
    // The rows of one earlier run share its start time and folder.
    "INSERT INTO runs (started, folder, state)"
    " SELECT time, folder, 'completed' FROM updates GROUP BY time, folder ORDER BY MIN(id)",
    "CREATE TABLE updates_v3 ("
    " id INTEGER PRIMARY KEY,"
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
constexpr std::span<const char* const> kMigrations[] = {kToVersion1, kToVersion2, kToVersion3};
static_assert(std::size(kMigrations) == SqliteUpdateHistory::kSchemaVersion);

// Writing one device's row, whether it is new or known already.
constexpr auto kUpsertDevice =
    "INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,"
    " firmware_before, package, outcome, library_code, firmware_after)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (run, position) DO UPDATE SET device = excluded.device,"
    " serial = excluded.serial, device_index = excluded.device_index, driver = excluded.driver,"
    " firmware_before = excluded.firmware_before, package = excluded.package,"
    " outcome = excluded.outcome, library_code = excluded.library_code,"
    " firmware_after = excluded.firmware_after";

QString timeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

// A text for a NOT NULL column: never NULL, even for a text that was never set.
QVariant notNullText(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }
// Unknown stays unknown: NULL rather than a made-up value.
QVariant textOrNull(const QString& value) { return value.isEmpty() ? QVariant() : value; }

// SQLite's primary result codes this program tells apart.
enum SqliteCode {
  kPerm = 3,
  kBusy = 5,
  kLocked = 6,
  kReadOnly = 8,
  kIoErr = 10,
  kCorrupt = 11,
  kFull = 13,
  kCantOpen = 14,
  kAuth = 23,
  kNotADb = 26
};

bool isBusy(const QSqlError& error) {
  const int code = error.nativeErrorCode().toInt() & 0xff;
  return code == kBusy || code == kLocked;
}

Outcome failureOf(const QSqlError& error) {
  if (isBusy(error)) return {Outcome::Busy, {}, {}};
  return {Outcome::Failed, SqliteUpdateHistory::problemText(error), error.text()};
}

Outcome execute(QSqlQuery& query, const QString& statement) {
  return query.exec(statement) ? Outcome{} : failureOf(query.lastError());
}

// Runs `body` in a write transaction, taken at once so that waiting for another program
// happens before anything is written.
Outcome inTransaction(QSqlDatabase& db, const std::function<Outcome(QSqlQuery&)>& body) {
  QSqlQuery query(db);
  if (Outcome begun = execute(query, QStringLiteral("BEGIN IMMEDIATE"));
      begun.kind != Outcome::Done)
    return begun;
  Outcome outcome = body(query);
  if (outcome.kind == Outcome::Done) outcome = execute(query, QStringLiteral("COMMIT"));
  if (outcome.kind != Outcome::Done) query.exec(QStringLiteral("ROLLBACK"));
  return outcome;
}

Outcome writeDevice(QSqlDatabase& db, const CurrentRun& run, int position,
                    const DeviceResult& device) {
  QSqlQuery upsert(db);
  if (!upsert.prepare(QString::fromLatin1(kUpsertDevice))) return failureOf(upsert.lastError());
  const bool returned = device.programmingReturned();
  const bool found = device.afterRestart == AfterRestart::Found;
  for (const QVariant& value :
       {QVariant(run.id), QVariant(position), notNullText(run.started), notNullText(run.folder),
        notNullText(device.name), notNullText(device.serial), QVariant(device.deviceIndex),
        notNullText(device.driverName), textOrNull(device.firmwareBefore), textOrNull(device.tag),
        QVariant(device.outcomeKey()), returned ? QVariant(device.libraryCode) : QVariant(),
        found ? textOrNull(device.firmwareAfter) : QVariant()})
    upsert.addBindValue(value);
  return upsert.exec() ? Outcome{} : failureOf(upsert.lastError());
}

Outcome insertRun(QSqlQuery& query, CurrentRun& run, const QString& state) {
  if (!query.prepare(QStringLiteral("INSERT INTO runs (started, folder, state) VALUES (?, ?, ?)")))
    return failureOf(query.lastError());
  query.addBindValue(notNullText(run.started));
  query.addBindValue(notNullText(run.folder));
  query.addBindValue(state);
  if (!query.exec()) return failureOf(query.lastError());
  run.id = query.lastInsertId().toLongLong();
  return {};
}

Outcome writeDevices(QSqlDatabase& db, const CurrentRun& run, const QList<DeviceResult>& devices) {
  for (qsizetype i = 0; i < devices.size(); ++i)
    if (Outcome written = writeDevice(db, run, static_cast<int>(i), devices[i]);
        written.kind != Outcome::Done)
      return written;
  return {};
}

}  // namespace

class SqliteUpdateHistory::Writer {
 public:
  using Job = std::function<Outcome(QSqlDatabase& db, CurrentRun& run)>;

  explicit Writer(QString path) : m_path(std::move(path)) {
    static std::atomic<int> next{0};
    m_connection = QStringLiteral("zorvaflash-history-%1").arg(next++);
  }

  ~Writer() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_deadline = Clock::now() + kDrainTime;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  void enqueue(Job job) {
    {
      std::lock_guard lock(m_mutex);
      m_queue.push_back(std::move(job));
      ++m_asked;
      if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
  }

  bool waitUntilWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    const quint64 target = m_asked;
    return m_changed.wait_for(lock, timeout, [&] { return m_finished >= target; });
  }

  // Runs `call` on the thread that made this history, where its callbacks belong.
  void onOwnerThread(std::function<void()> call) {
    QMetaObject::invokeMethod(&m_owner, std::move(call), Qt::QueuedConnection);
  }

  const QString m_path;
  // Set and read on the owner's thread only.
  std::function<void(const QString&)> m_report;

 private:
  void run() {
    // Since when the database has been busy; the epoch while it is not.
    Clock::time_point busySince{};
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty()) break;
        job = m_queue.front();
      }
      const Outcome outcome = attempt(job);
      if (outcome.kind == Outcome::Busy) {
        const auto now = Clock::now();
        if (busySince == Clock::time_point{}) busySince = now;
        if (now - busySince >= kBusyReportAfter)
          tell(QCoreApplication::translate(
                   "SqliteUpdateHistory",
                   "The update history is in use by another program; the results are written to "
                   "it when it is free (%1).")
                   .arg(m_path));
        std::unique_lock lock(m_mutex);
        if (m_stopping && now >= m_deadline) {
          qCWarning(lcHistory) << "another program keeps the history busy;" << m_queue.size()
                               << "writes are given up";
          m_finished += m_queue.size();
          m_queue.clear();
          m_changed.notify_all();
          break;
        }
        m_changed.wait_for(lock, kRetryPause);
        continue;
      }
      busySince = {};
      if (outcome.kind == Outcome::Failed) {
        close();  // opened afresh for the next write: the file may be mended meanwhile
        tell(QCoreApplication::translate("SqliteUpdateHistory",
                                         "The update history is not being kept: %1 (%2).")
                 .arg(outcome.why, m_path),
             outcome.detail);
      }
      std::lock_guard lock(m_mutex);
      m_queue.pop_front();
      ++m_finished;
      m_changed.notify_all();
    }
    close();
  }

  Outcome attempt(const Job& job) {
    if (Outcome opened = open(); opened.kind != Outcome::Done) return opened;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return job(db, m_run);
  }

  Outcome open() {
    if (m_ready) return {};
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
      return {Outcome::Failed,
              QCoreApplication::translate("SqliteUpdateHistory", "the folder %1 cannot be created")
                  .arg(folder),
              {}};
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
      return {
          Outcome::Failed,
          QCoreApplication::translate("SqliteUpdateHistory", "Qt's SQLite driver is not installed"),
          {}};
    if (!QSqlDatabase::contains(m_connection)) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
      db.setDatabaseName(m_path);
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() && !db.open()) return failureOf(db.lastError());
    {
      // Readers (the history window, which fetches as it scrolls) never keep this writer
      // waiting, nor it them.
      QSqlQuery query(db);
      if (Outcome wal = execute(query, QStringLiteral("PRAGMA journal_mode = WAL"));
          wal.kind != Outcome::Done)
        return wal;
    }
    if (Outcome migrated = migrate(db); migrated.kind != Outcome::Done) return migrated;
    m_ready = true;
    return {};
  }

  // One step per transaction; the version is read inside it, so that two programs opening an
  // old database at once do not both take the same step.
  Outcome migrate(QSqlDatabase& db) {
    for (;;) {
      std::optional<int> stepped;
      const Outcome outcome = inTransaction(db, [&](QSqlQuery& query) -> Outcome {
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
          return failureOf(query.lastError());
        const int version = query.value(0).toInt();
        query.finish();
        if (version > kSchemaVersion)
          return {Outcome::Failed,
                  QCoreApplication::translate("SqliteUpdateHistory",
                                              "it was written by a newer version of this program"),
                  {}};
        if (version == kSchemaVersion) return {};
        for (const char* statement : kMigrations[version])
          if (Outcome done = execute(query, QString::fromLatin1(statement));
              done.kind != Outcome::Done)
            return done;
        stepped = version + 1;
        return execute(query, QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
      });
      if (outcome.kind != Outcome::Done || !stepped) return outcome;
      qCDebug(lcHistory) << "history schema brought to version" << *stepped;
    }
  }

  void close() {
    m_ready = false;
    if (!QSqlDatabase::contains(m_connection)) return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
  }

  // Once per history: the log must not fill with the same complaint run after run. The
  // database's own words go to the trace only.
  void tell(const QString& why, const QString& detail = {}) {
    if (std::exchange(m_told, true)) {
      qCDebug(lcHistory) << why << detail;
      return;
    }
    qCWarning(lcHistory) << why << detail;
    onOwnerThread([this, why] {
      if (m_report) m_report(why);
    });
  }

  // Lives on the owner's thread; calls queued to it are dropped when the history goes.
  QObject m_owner;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Job> m_queue;
  quint64 m_asked = 0;
  quint64 m_finished = 0;
  bool m_stopping = false;
  Clock::time_point m_deadline;
  std::thread m_thread;

  // The writer thread's own.
  QString m_connection;
  bool m_ready = false;
  bool m_told = false;
  CurrentRun m_run;
};

SqliteUpdateHistory::SqliteUpdateHistory(QString path)
    : m_writer(std::make_unique<Writer>(path.isEmpty() ? defaultPath() : std::move(path))) {}

SqliteUpdateHistory::~SqliteUpdateHistory() = default;

QString SqliteUpdateHistory::defaultPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/zorvaflash/history.sqlite");
}

QString SqliteUpdateHistory::problemText(const QSqlError& error) {
  auto translated = [](const char* text) {
    return QCoreApplication::translate("SqliteUpdateHistory", text);
  };
  if (isBusy(error))
    return translated(QT_TRANSLATE_NOOP("SqliteUpdateHistory", "another program holds it"));
  switch (error.nativeErrorCode().toInt() & 0xff) {
    case kPerm:
    case kReadOnly:
    case kAuth:
      return translated(
          QT_TRANSLATE_NOOP("SqliteUpdateHistory", "there is no permission to write it"));
    case kCantOpen:
      return translated(QT_TRANSLATE_NOOP("SqliteUpdateHistory", "the file cannot be opened"));
    case kFull:
      return translated(QT_TRANSLATE_NOOP("SqliteUpdateHistory", "the disk is full"));
    case kCorrupt:
    case kNotADb:
      return translated(QT_TRANSLATE_NOOP("SqliteUpdateHistory",
                                          "the file is damaged or is not an update history"));
    case kIoErr:
      return translated(QT_TRANSLATE_NOOP("SqliteUpdateHistory", "the disk reported an error"));
    default:
      return error.nativeErrorCode().isEmpty()
                 ? translated(
                       QT_TRANSLATE_NOOP("SqliteUpdateHistory", "the database reported an error"))
                 : translated(
                       QT_TRANSLATE_NOOP("SqliteUpdateHistory", "the database reported error %1"))
                       .arg(error.nativeErrorCode());
  }
}

QString SqliteUpdateHistory::location() const { return m_writer->m_path; }

void SqliteUpdateHistory::setUnavailableReport(std::function<void(const QString&)> report) {
  m_writer->m_report = std::move(report);
}

bool SqliteUpdateHistory::waitUntilWritten(std::chrono::milliseconds timeout) {
  return m_writer->waitUntilWritten(timeout);
}

void SqliteUpdateHistory::beginRun(const QDateTime& started, const QString& folder,
                                   const QList<DeviceResult>& devices) {
  m_writer->enqueue(
      [started = timeText(started), folder, devices](QSqlDatabase& db, CurrentRun& run) -> Outcome {
        // Kept even if this write fails, so that the run's end can still store it whole.
        run = {0, started, folder};
        CurrentRun stored = run;
        const Outcome outcome = inTransaction(db, [&](QSqlQuery& query) {
          const Outcome inserted = insertRun(query, stored, QStringLiteral("started"));
          return inserted.kind == Outcome::Done ? writeDevices(db, stored, devices) : inserted;
        });
        if (outcome.kind == Outcome::Done) run = stored;
        return outcome;
      });
}

void SqliteUpdateHistory::updateDevice(int position, const DeviceResult& device) {
  m_writer->enqueue([position, device](QSqlDatabase& db, CurrentRun& run) -> Outcome {
    // A run that could not be stored at its start is stored whole at its end.
    if (run.id == 0) return {};
    return writeDevice(db, run, position, device);
  });
}

void SqliteUpdateHistory::endRun(const QList<DeviceResult>& devices) {
  const QString ended = timeText(QDateTime::currentDateTimeUtc());
  m_writer->enqueue([ended, devices](QSqlDatabase& db, CurrentRun& run) -> Outcome {
    if (run.started.isEmpty()) run.started = ended;
    CurrentRun stored = run;
    const Outcome outcome = inTransaction(db, [&](QSqlQuery& query) -> Outcome {
      if (stored.id == 0) {
        if (Outcome inserted = insertRun(query, stored, QStringLiteral("completed"));
            inserted.kind != Outcome::Done)
          return inserted;
      }
      if (Outcome written = writeDevices(db, stored, devices); written.kind != Outcome::Done)
        return written;
      query.prepare(QStringLiteral("UPDATE runs SET state = 'completed', ended = ? WHERE id = ?"));
      query.addBindValue(ended);
      query.addBindValue(stored.id);
      return query.exec() ? Outcome{} : failureOf(query.lastError());
    });
    // Later device updates belong to no run; a failed end is not tried again.
    if (outcome.kind != Outcome::Busy) run = {};
    return outcome;
  });
}

void SqliteUpdateHistory::markInterruptedRuns(std::function<void(int)> done) {
  // Runs begun after this call belong to live processes (the caller holds the run lock now).
  const QString before = timeText(QDateTime::currentDateTimeUtc());
  Writer* writer = m_writer.get();
  writer->enqueue([before, done = std::move(done), writer](QSqlDatabase& db,
                                                           CurrentRun& run) -> Outcome {
    int marked = 0;
    const Outcome outcome = inTransaction(db, [&](QSqlQuery& query) -> Outcome {
      const QString unfinished =
          QStringLiteral("SELECT id FROM runs WHERE state = 'started' AND started < ? AND id <> ?");
      query.prepare(
          QStringLiteral("UPDATE updates SET outcome = CASE outcome WHEN 'programming' THEN"
                         " 'interrupted' ELSE 'not-reached' END"
                         " WHERE outcome IN ('pending', 'programming') AND run IN (") +
          unfinished + u')');
      query.addBindValue(before);
      query.addBindValue(run.id);  // this program's own run, should one go on
      if (!query.exec()) return failureOf(query.lastError());
      query.prepare(QStringLiteral("UPDATE runs SET state = 'interrupted' WHERE id IN (") +
                    unfinished + u')');
      query.addBindValue(before);
      query.addBindValue(run.id);
      if (!query.exec()) return failureOf(query.lastError());
      marked = query.numRowsAffected();
      return {};
    });
    if (outcome.kind == Outcome::Done) {
      if (marked > 0) qCDebug(lcHistory) << "marked" << marked << "runs interrupted";
      if (done) writer->onOwnerThread([done, marked] { done(marked); });
    }
    return outcome;
  });
}
