// Reading the history: a read-only connection to either store, and the one query that the
// window's model and the command line share. Like the stores, it comes from the SQL module.
#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

#include "history/StoreAddress.h"

struct HistoryFilter {
  QString nameOrSerial;  // the device name or the serial contains it (A to Z in either case)
  QString serial;        // exactly this serial
  QString device;        // the device name contains it (A to Z in either case)
  QString since;         // ISO time (UTC): rows of runs begun at or after it
  qint64 limit = -1;     // at most this many rows; -1: all
  qint64 offset = 0;
  int sortColumn = 0;  // a HistoryModel::Column
  Qt::SortOrder order = Qt::DescendingOrder;
  bool withBench = false;  // adds the run's bench PC as a last column (schema 4 and later)
  // After the bench, the SHA-256 of the package INI file and of the release list (schema 5 and
  // later); only with withBench.
  bool withDigests = false;
};

class HistoryReader {
 public:
  // A reader of `address`, open; null with the reason in plain words in `problem` when the
  // history cannot be read (nothingRecordedText() when there is none yet). Nothing is created
  // just to be read. It is used and destroyed on the thread that opened it.
  static std::unique_ptr<HistoryReader> open(const StoreAddress& address, QString* problem);
  virtual ~HistoryReader() = default;

  // Hands `row` the rows `filter` keeps, in order, in the columns of HistoryModel (plus the
  // bench with withBench, and the two digests with withDigests). Returns an empty text, or why the
  // rows cannot be read.
  virtual QString select(const HistoryFilter& filter,
                         const std::function<void(const QVariantList& row)>& row) = 0;
};

// What a reader says of a store that has recorded nothing yet.
QString nothingRecordedText();
