// The history as a table for people: outcomes in words, times in the user's own form, packages
// as folders; rows fetched as the view scrolls, filtered and sorted by SQLite, so that a history
// of any length opens at once. And CSV of what the table shows.
#pragma once

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

class HistoryModel : public QSqlQueryModel {
 public:
  enum Column { Time, Device, Serial, Index, Before, After, Outcome, Code, Package, Folder };
  static constexpr int kColumnCount = Folder + 1;

  explicit HistoryModel(QObject* parent = nullptr);

  // Shows the table "updates" of `db` (any schema version); returns an empty text, or why it
  // cannot be shown in plain words.
  QString setDatabase(const QSqlDatabase& db);
  // Keeps the rows whose device name or serial contains `text`; letters A to Z match in either
  // case. Returns an empty text or why the rows cannot be read.
  QString setNameOrSerial(const QString& text);
  // Sorts in SQL; the time column sorts in the order the runs were stored.
  void sort(int column, Qt::SortOrder order) override;

  QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Every row the filter keeps, in the shown order, with the given columns as they are shown
  // (all when none are given), as CSV with a header line. Read straight from the database, so
  // that exporting does not load every row into the table.
  QString toCsv(QList<int> columns = {}) const;

 private:
  QString refresh();
  QSqlQuery query(bool forwardOnly, QString* problem) const;
  QVariant raw(int row, int column) const;

  QSqlDatabase m_db;
  QString m_filter;
  int m_sortColumn = Time;
  Qt::SortOrder m_order = Qt::DescendingOrder;
};

// How a value stored in `column` is shown; `row` holds the row's stored values by Column.
QString shownValue(int column, const QVariantList& row);

// One line of CSV, ended by CR LF: fields separated by commas, and a field quoted (its quotes
// doubled) when it holds a comma, a quote or a line break, or begins or ends with a space.
// A field that a spreadsheet would take for a formula is defused first (see csvField).
QString csvLine(const QStringList& fields);
