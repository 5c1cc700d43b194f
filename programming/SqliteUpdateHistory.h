// The update history in an SQLite database through Qt SQL: one row per device and run, written
// in one transaction per run. The schema carries its version in PRAGMA user_version and is
// brought up to date step by step when opened.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "programming/UpdateHistory.h"

class SqliteUpdateHistory : public UpdateHistory {
 public:
  static constexpr int kSchemaVersion = 2;

  // `path` defaults to defaultPath().
  explicit SqliteUpdateHistory(QString path = {});
  ~SqliteUpdateHistory() override;
  SqliteUpdateHistory(const SqliteUpdateHistory&) = delete;
  SqliteUpdateHistory& operator=(const SqliteUpdateHistory&) = delete;

  // $XDG_STATE_HOME/zorvaflash/history.sqlite, by default under ~/.local/state.
  static QString defaultPath();

  QString record(const QDateTime& time, const QString& folder,
                 const QList<DeviceResult>& devices) override;
  QString location() const override { return m_path; }

  // Opens the database, creating its folder, file and tables and migrating an older schema.
  // Returns an empty text on success, else why the history cannot be used.
  QString open();
  // The open connection, for a model that shows the table "updates".
  QSqlDatabase database() const;
  void close();

 private:
  QString openAndMigrate();
  QString migrate(QSqlDatabase& db);
  QString insertRun(const QDateTime& time, const QString& folder,
                    const QList<DeviceResult>& devices);

  QString m_path;
  QString m_connection;
};
