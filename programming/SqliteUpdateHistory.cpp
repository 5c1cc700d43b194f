// Opening, migrating and writing the history database.
#include "programming/SqliteUpdateHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

#include "platform/LogCategories.h"

namespace {

// Step n brings a database of schema version n to version n + 1.
const char* const kMigrations[] = {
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
    " firmware_after TEXT NOT NULL)",
    // Looking up a device by its serial is what support asks for.
    "CREATE INDEX updates_serial ON updates (serial)",
};
static_assert(std::size(kMigrations) == SqliteUpdateHistory::kSchemaVersion);

QString connectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("zorvaflash-history-%1").arg(next++);
}

QString errorText(const QSqlError& error) {
  return error.text().isEmpty() ? QStringLiteral("unknown database error") : error.text();
}

}  // namespace

SqliteUpdateHistory::SqliteUpdateHistory(QString path)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path)), m_connection(connectionName()) {}

SqliteUpdateHistory::~SqliteUpdateHistory() { close(); }

QString SqliteUpdateHistory::defaultPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/zorvaflash/history.sqlite");
}

QSqlDatabase SqliteUpdateHistory::database() const {
  return QSqlDatabase::database(m_connection, false);
}

void SqliteUpdateHistory::close() {
  if (!QSqlDatabase::contains(m_connection)) return;
  QSqlDatabase::database(m_connection, false).close();
  QSqlDatabase::removeDatabase(m_connection);
}

QString SqliteUpdateHistory::open() {
  if (database().isOpen()) return {};
  const QString folder = QFileInfo(m_path).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("cannot create the folder %1").arg(folder);
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
    return QStringLiteral("Qt's SQLite driver is not installed");
  const QString why = openAndMigrate();
  if (why.isEmpty()) return {};
  close();
  return QStringLiteral("%1: %2").arg(m_path, why);
}

QString SqliteUpdateHistory::openAndMigrate() {
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
  db.setDatabaseName(m_path);
  // Another program holding the database briefly is waited for, but not for long: the window
  // waits too.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
  if (!db.open()) return errorText(db.lastError());
  return migrate(db);
}

QString SqliteUpdateHistory::migrate(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
    return errorText(query.lastError());
  const int version = query.value(0).toInt();
  query.finish();
  if (version > kSchemaVersion)
    return QStringLiteral("written by a newer version of this program (schema %1)").arg(version);
  for (int step = version; step < kSchemaVersion; ++step) {
    if (!db.transaction()) return errorText(db.lastError());
    const bool done = query.exec(QString::fromLatin1(kMigrations[step])) &&
                      query.exec(QStringLiteral("PRAGMA user_version = %1").arg(step + 1));
    const QString why = errorText(query.lastError());
    if (!done || !db.commit()) {
      db.rollback();
      return done ? errorText(db.lastError()) : why;
    }
    qCDebug(lcHistory) << "history schema brought to version" << step + 1;
  }
  return {};
}

QString SqliteUpdateHistory::record(const QDateTime& time, const QString& folder,
                                    const QList<DeviceResult>& devices) {
  if (const QString why = open(); !why.isEmpty()) return why;
  const QString why = insertRun(time, folder, devices);
  if (why.isEmpty())
    qCDebug(lcHistory) << "recorded" << devices.size() << "devices in" << m_path;
  else
    close();  // tried afresh at the next run
  return why;
}

QString SqliteUpdateHistory::insertRun(const QDateTime& time, const QString& folder,
                                       const QList<DeviceResult>& devices) {
  QSqlDatabase db = database();
  if (!db.transaction()) return errorText(db.lastError());
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO updates (time, folder, device, serial, device_index, driver, firmware_before,"
      " package, outcome, library_code, firmware_after)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  const QString when = time.toUTC().toString(Qt::ISODate);
  for (const DeviceResult& device : devices) {
    for (const QVariant& value :
         {QVariant(when), QVariant(folder), QVariant(device.name), QVariant(device.serial),
          QVariant(device.deviceIndex), QVariant(device.driverName),
          QVariant(device.firmwareBefore), QVariant(device.tag), QVariant(device.outcomeKey()),
          QVariant(device.libraryCode), QVariant(device.firmwareAfter)})
      insert.addBindValue(value);
    if (!insert.exec()) {
      const QString why = errorText(insert.lastError());
      db.rollback();
      return why;
    }
  }
  if (!db.commit()) {
    const QString why = errorText(db.lastError());
    db.rollback();
    return why;
  }
  return {};
}
