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

// Schema 3 as released, with two runs in it: one completed, one whose process died before it was
// settled (its second device still being programmed, its third pending); false when a statement
// failed.
inline bool writeReleasedHistory3(const QString& path) {
  bool written = false;
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("released"));
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      written = true;
      for (const char* statement :
           {"CREATE TABLE runs (id INTEGER PRIMARY KEY, started TEXT NOT NULL, ended TEXT,"
            " folder TEXT NOT NULL, state TEXT NOT NULL)",
            "CREATE TABLE updates (id INTEGER PRIMARY KEY,"
            " run INTEGER NOT NULL REFERENCES runs (id), position INTEGER NOT NULL,"
            " time TEXT NOT NULL, folder TEXT NOT NULL, device TEXT NOT NULL,"
            " serial TEXT NOT NULL, device_index INTEGER NOT NULL, driver TEXT NOT NULL,"
            " firmware_before TEXT, package TEXT, outcome TEXT NOT NULL, library_code INTEGER,"
            " firmware_after TEXT)",
            "CREATE INDEX updates_serial ON updates (serial)",
            "CREATE INDEX updates_device ON updates (device)",
            "CREATE UNIQUE INDEX updates_run ON updates (run, position)",
            "CREATE INDEX runs_unfinished ON runs (started) WHERE state = 'started'",
            "INSERT INTO runs VALUES (1, '2025-06-01T08:00:00Z', '2025-06-01T08:02:00Z', '/a',"
            " 'completed'), (2, '2025-06-02T08:00:00Z', NULL, '/a', 'started')",
            "INSERT INTO updates VALUES"
            " (1, 1, 0, '2025-06-01T08:00:00Z', '/a', 'Old A', '1', 0, 'tolmi', '1.0.0',"
            " 'currentdir', 'updated', 0, '1.0.1'),"
            " (2, 2, 0, '2025-06-02T08:00:00Z', '/a', 'Old B', '2', 0, 'tolmu', '1.0.0',"
            " 'marvo', 'updated', 0, NULL),"
            " (3, 2, 1, '2025-06-02T08:00:00Z', '/a', 'Old C', '3', 1, 'tolmu', '1.0.0',"
            " 'marvo', 'programming', NULL, NULL),"
            " (4, 2, 2, '2025-06-02T08:00:00Z', '/a', 'Old D', '4', 2, 'tolmu', '1.0.0',"
            " 'marvo', 'pending', NULL, NULL)",
            "PRAGMA user_version = 3"})
        written = written && query.exec(QString::fromLatin1(statement));
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("released"));
  return written;
}
