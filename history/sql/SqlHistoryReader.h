// The history read through Qt SQL, from either store, on a read-only connection of its own.
#pragma once

#include <QString>

#include <memory>

#include "history/HistoryReader.h"

class QFileSystemWatcher;
class QSqlDatabase;
class QSqlQuery;
class QTimer;

class SqlHistoryReader : public HistoryReader {
 public:
  static std::unique_ptr<HistoryReader> open(const StoreAddress& address, QString* problem);
  ~SqlHistoryReader() override;
  SqlHistoryReader(const SqlHistoryReader&) = delete;
  SqlHistoryReader& operator=(const SqlHistoryReader&) = delete;

  QString select(const HistoryFilter& filter,
                 const std::function<void(const QVariantList& row)>& row) override;
  QString latest(const HistoryFilter& filter, const QString& firmwareBelow,
                 const std::function<void(const QVariantList& row)>& row) override;
  QString summarize(const HistoryFilter& filter, HistoryGrouping grouping,
                    const std::function<void(const HistorySummaryRow& row)>& row) override;
  QString chart(const HistoryFilter& filter, bool hourly,
                const std::function<void(const HistoryChartRow& row)>& row) override;
  QString benchesNow(const std::function<void(const BenchNow& bench)>& bench) override;
  bool follow(const std::function<void()>& changed) override;

 private:
  SqlHistoryReader();
  // Whether the store keeps runs with their bench and id (schema 4 and later); asked once.
  bool hasRuns();
  // Whether the rows say what each update was: its times, error text and package digests.
  bool hasRecord();
  // Runs `sql` with `values` bound and hands each row to `row`; the problem, or empty.
  QString stream(const QString& sql, const QVariantList& values,
                 const std::function<void(const QSqlQuery& query)>& row);

  // Watches the SQLite file, its write-ahead log and its folder (where the log comes and goes).
  void watchFile();

  QString m_connection;
  QString m_path;  // of an SQLite store
  std::unique_ptr<QFileSystemWatcher> m_watcher;
  std::unique_ptr<QTimer> m_settle;  // one call for a burst of file changes
  int m_hasRuns = -1;                // unknown
  int m_hasRecord = -1;
};
