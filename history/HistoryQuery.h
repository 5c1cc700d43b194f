// Reading the history: a read-only connection to either store, and the one SELECT that the
// window's model and the command line share, with every condition bound as a value.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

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
};

// Opens a connection named `name` to `address` for reading; nothing is created just to be read.
// Returns an empty text, or why it cannot be read in plain words. Call closeHistory(name) to
// end it, on the same thread.
QString openHistory(const StoreAddress& address, const QString& name);
void closeHistory(const QString& name);
// The rows `filter` keeps, in the columns of HistoryModel (plus the bench with withBench); on
// failure `problem` says why in plain words.
QSqlQuery selectHistory(QSqlDatabase& db, const HistoryFilter& filter, QString* problem);
// What a reader says of a store that has recorded nothing yet.
QString nothingRecordedText();
// What a reading error means, in plain words.
QString historyProblem(const QSqlDatabase& db, const QSqlError& error);
