// Reading the history: a read-only connection to either store, and the queries that the
// window's model and the command line share. Like the stores, it comes from the SQL module.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

#include "history/StoreAddress.h"

struct HistoryFilter {
  QString nameOrSerial;  // the device name or the serial contains it (A to Z in either case)
  QString serial;        // exactly this serial
  QString device;        // the device name contains it (A to Z in either case)
  QString bench;         // exactly this bench PC
  QStringList outcomes;  // one of these stored outcomes; any when empty
  QString run;           // exactly this run id
  QString since;         // ISO time (UTC, whole seconds): rows of runs begun at or after it
  QString until;         // ISO time (UTC, whole seconds): rows of runs begun at or before it
  qint64 limit = -1;     // at most this many rows; -1: all
  int sortColumn = 0;    // a HistoryModel::Column
  Qt::SortOrder order = Qt::DescendingOrder;
  // Keyset paging: only the rows after the row whose sort value and row id these are, in the
  // order asked for (afterKey may be null). Unused while afterId is 0.
  QVariant afterKey;
  qint64 afterId = 0;
  // From one row through another (both included), to read one page again as it was bounded.
  // Unused while the ids are 0.
  QVariant fromKey;
  qint64 fromId = 0;
  QVariant throughKey;
  qint64 throughId = 0;
};

// The stored outcomes whose device's programming call was made (or is under way), and those
// of them that count as succeeded or failed. The others never reached the device.
inline QStringList attemptedOutcomes() {
  return {QStringLiteral("updated"),
          QStringLiteral("version-unchanged"),
          QStringLiteral("programmed"),
          QStringLiteral("missing-after-restart"),
          QStringLiteral("programming-failed"),
          QStringLiteral("interrupted"),
          QStringLiteral("programming")};
}
inline QStringList succeededOutcomes() {
  return {QStringLiteral("updated"), QStringLiteral("version-unchanged"),
          QStringLiteral("programmed")};
}
inline QStringList failedOutcomes() {
  return {QStringLiteral("missing-after-restart"), QStringLiteral("programming-failed"),
          QStringLiteral("interrupted")};
}

// The groups of `history --summary`.
enum class HistoryGrouping { Bench, Day, Hour, Firmware, Device };

// One group of a summary; days and hours in local time.
struct HistorySummaryRow {
  QString group;
  qint64 updates = 0;             // attempts: rows whose device the run reached
  qint64 successes = 0;           // updated, version unchanged, programmed
  qint64 failures = 0;            // the other attempts
  qint64 retries = 0;             // attempts of a serial that had an earlier attempt that day
  qint64 firstPasses = 0;         // serials whose first attempt that day is in the group
  qint64 firstPassSuccesses = 0;  // ... and succeeded
};

// One bar of the line's chart: what a bench's updates in one local hour or day came to. Rows
// still pending or under way are not counted yet.
struct HistoryChartRow {
  QString bench;   // empty for runs of no known bench
  QString period;  // "YYYY-MM-DD HH:00" or "YYYY-MM-DD", local time
  qint64 succeeded = 0;
  qint64 failed = 0;
  qint64 other = 0;  // never programmed: no package, stopped, not reached ...
};

// What a bench is doing as far as the store knows: its newest run, the device that run is
// programming, and the bench's last finished row.
struct BenchNow {
  QString bench;
  bool running = false;  // its newest run has not ended
  QString device;        // being programmed (empty when none is)
  QString serial;
  QString since;       // stored time the device's programming (else the run) began
  QString lastDevice;  // of the newest finished row; empty when there is none
  QString lastSerial;
  QString lastOutcome;  // stored outcome
  QVariant lastCode;
  QString lastAfter;
  QString lastTime;  // stored time of its run
};

class HistoryReader {
 public:
  // A reader of `address`, open; null with the reason in plain words in `problem` when the
  // history cannot be read (nothingRecordedText() when there is none yet). Nothing is created
  // just to be read. It is used and destroyed on the thread that opened it.
  static std::unique_ptr<HistoryReader> open(const StoreAddress& address, QString* problem);
  virtual ~HistoryReader() = default;

  // Hands `row` the rows `filter` keeps, in order, as they are read, in the columns of
  // HistoryModel followed by the row id, the run id and the row's sort value (the bench and
  // the run id null in a store of a schema before they were kept): HistoryModel::kRowId and
  // after. Returns an empty text, or why the rows cannot be read.
  virtual QString select(const HistoryFilter& filter,
                         const std::function<void(const QVariantList& row)>& row) = 0;
  // The newest row of each serial among those `filter` keeps (its limit and order apply to the
  // answer), as select() hands them; with `firmwareBelow` (dotted numbers), only those whose
  // firmware (after the update, else before it) is lower, compared part by part as numbers.
  virtual QString latest(const HistoryFilter& filter, const QString& firmwareBelow,
                         const std::function<void(const QVariantList& row)>& row) = 0;
  // Per group, in the group's order, the counts of the attempts `filter` keeps.
  virtual QString summarize(const HistoryFilter& filter, HistoryGrouping grouping,
                            const std::function<void(const HistorySummaryRow& row)>& row) = 0;
  // Per bench and local hour (or day), in time then bench order, the rows `filter` keeps
  // (its bench, outcome and time conditions) by outcome class.
  virtual QString chart(const HistoryFilter& filter, bool hourly,
                        const std::function<void(const HistoryChartRow& row)>& row) = 0;
  // Each bench that has recorded a run, by name.
  virtual QString benchesNow(const std::function<void(const BenchNow& bench)>& bench) = 0;
  // From now on calls `changed` on this thread's event loop whenever the store may have been
  // written: told by the server for a line's store, seen in the file for one of SQLite. False
  // when the store cannot be followed.
  virtual bool follow(const std::function<void()>& changed) = 0;
};

// The channel a line's server announces each write on.
inline constexpr char kHistoryChannel[] = "zorvaflash_history";

// What a reader says of a store that has recorded nothing yet.
QString nothingRecordedText();
