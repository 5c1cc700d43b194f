// SQLite's connection, locking and error codes for the update history.
#include "history/sql/SqliteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// How long one statement waits inside SQLite for another program's lock; the journal's writer
// tries again after that, so that nothing waits long.
constexpr int kBusyTimeoutMs = 250;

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

QString sqliteText(const char* text) { return QCoreApplication::translate("HistoryStore", text); }

}  // namespace

bool SqliteStore::isBusy(const QSqlError& error) {
  const int code = error.nativeErrorCode().toInt() & 0xff;
  return code == kBusy || code == kLocked;
}

QString SqliteStore::sqliteProblem(const QSqlError& error) {
  if (isBusy(error))
    return sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "another program holds it"));
  switch (error.nativeErrorCode().toInt() & 0xff) {
    case kPerm:
    case kReadOnly:
    case kAuth:
      return sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "there is no permission to write it"));
    case kCantOpen:
      return sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "the file cannot be opened"));
    case kFull:
      return sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "the disk is full"));
    case kCorrupt:
    case kNotADb:
      return sqliteText(
          QT_TRANSLATE_NOOP("HistoryStore", "the file is damaged or is not an update history"));
    case kIoErr:
      return sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "the disk reported an error"));
    default:
      return error.nativeErrorCode().isEmpty()
                 ? sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "the database reported an error"))
                 : sqliteText(QT_TRANSLATE_NOOP("HistoryStore", "the database reported error %1"))
                       .arg(error.nativeErrorCode());
  }
}

QString SqliteStore::problemText(const QSqlError& error) const { return sqliteProblem(error); }

SqlStore::Result::Kind SqliteStore::kindOf(const QSqlError& error) const {
  return isBusy(error) ? Result::Busy : Result::Failed;
}

bool SqliteStore::refuses(const QSqlError& error) const {
  // A constraint (a trigger's RAISE too), a type mismatch, a value too big or out of range.
  switch (error.nativeErrorCode().toInt() & 0xff) {
    case 18:
    case 19:
    case 20:
    case 25:
      return true;
    default:
      return false;
  }
}

void SqliteStore::configure(QSqlDatabase& db) const {
  db.setDatabaseName(address().path);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
}

SqlStore::Result SqliteStore::beforeOpen() {
  const QString folder = QFileInfo(address().path).absolutePath();
  if (QDir().mkpath(folder)) return {};
  return {
      Result::Failed,
      QCoreApplication::translate("HistoryStore", "the folder %1 cannot be created").arg(folder),
      {}};
}

SqlStore::Result SqliteStore::prepare(QSqlDatabase& db) {
  // Readers (the history window, which reads as it scrolls) never keep the writer waiting, nor
  // it them.
  QSqlQuery query(db);
  return execute(query, QStringLiteral("PRAGMA journal_mode = WAL"));
}

SqlStore::Result SqliteStore::begin(QSqlQuery& query) {
  // Taken at once, so that waiting for another program happens before anything is written.
  return execute(query, QStringLiteral("BEGIN IMMEDIATE"));
}

SqlStore::Result SqliteStore::readVersion(QSqlQuery& query, int* version) {
  if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
    return failure(query.lastError());
  *version = query.value(0).toInt();
  query.finish();
  return {};
}

SqlStore::Result SqliteStore::writeVersion(QSqlQuery& query, int version) {
  return execute(query, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

QString SqliteStore::dialect(QString statement) const {
  return statement.replace(QStringLiteral("{id}"), QStringLiteral("INTEGER PRIMARY KEY"));
}
