// Update histories as earlier releases of the program wrote them, for the tests that read and
// migrate them.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Writes schema `version` (1 or 2) as released to a new database at `path`, with `rows` (an SQL
// VALUES list of the table "updates") in it; false when a statement failed.
inline bool writeReleasedHistory(const QString& path, int version, const QString& rows) {
  bool written = false;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("released"));
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      written = query.exec(QStringLiteral(
                    "CREATE TABLE updates (id INTEGER PRIMARY KEY, time TEXT NOT NULL,"
                    " folder TEXT NOT NULL, device TEXT NOT NULL, serial TEXT NOT NULL,"
                    " device_index INTEGER NOT NULL, driver TEXT NOT NULL,"
                    " firmware_before TEXT NOT NULL, package TEXT NOT NULL, outcome TEXT NOT NULL,"
                    " library_code INTEGER NOT NULL, firmware_after TEXT NOT NULL)")) &&
                (version < 2 ||
                 query.exec(QStringLiteral("CREATE INDEX updates_serial ON updates (serial)"))) &&
                query.exec(QStringLiteral("INSERT INTO updates VALUES ") + rows) &&
                query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("released"));
  return written;
}
