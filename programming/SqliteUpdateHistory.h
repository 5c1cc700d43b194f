// The update history in an SQLite database through Qt SQL, written by a thread of its own so
// that a slow disk or another program holding the database never holds the window. The schema
// carries its version in PRAGMA user_version and is brought up to date step by step.
#pragma once

#include <QString>

#include <chrono>
#include <memory>

#include "programming/UpdateHistory.h"

class QSqlError;

class SqliteUpdateHistory : public UpdateHistory {
 public:
  static constexpr int kSchemaVersion = 3;
  // How long the destructor lets queued writes wait for a database another program holds.
  static constexpr std::chrono::milliseconds kDrainTime{3000};

  // `path` defaults to defaultPath(). Nothing is opened before the first write.
  explicit SqliteUpdateHistory(QString path = {});
  // Writes what is still queued, waiting at most kDrainTime for a busy database.
  ~SqliteUpdateHistory() override;
  SqliteUpdateHistory(const SqliteUpdateHistory&) = delete;
  SqliteUpdateHistory& operator=(const SqliteUpdateHistory&) = delete;

  // $XDG_STATE_HOME/zorvaflash/history.sqlite, by default under ~/.local/state.
  static QString defaultPath();
  // What a database error means for the history, in plain words rather than SQLite's.
  static QString problemText(const QSqlError& error);

  void beginRun(const QDateTime& started, const QString& folder,
                const QList<DeviceResult>& devices) override;
  void updateDevice(int position, const DeviceResult& device) override;
  void endRun(const QList<DeviceResult>& devices) override;
  void markInterruptedRuns(std::function<void(int runs)> done) override;
  QString location() const override;
  void setUnavailableReport(std::function<void(const QString& why)> report) override;

  // Waits until every write asked for so far has been written or given up; false when
  // `timeout` passed first. For a program that must know its history is on disk before it
  // ends, and for tests.
  bool waitUntilWritten(std::chrono::milliseconds timeout);

 private:
  class Writer;
  std::unique_ptr<Writer> m_writer;
};
