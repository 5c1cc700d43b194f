// The history as a table for people: a filter on device name or serial, and CSV of what the
// table shows.
#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

class QAbstractItemModel;

// Keeps the rows whose device name or serial contains the filter text, ignoring case.
class HistoryFilter : public QSortFilterProxyModel {
 public:
  HistoryFilter(int nameColumn, int serialColumn, QObject* parent = nullptr);
  void setNameOrSerial(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  int m_nameColumn;
  int m_serialColumn;
  QString m_text;
};

// The model's header and rows as CSV, with the given columns in the given order (all columns
// when none are given): fields separated by commas, each line ended by CR LF, and a field
// quoted (with its quotes doubled) when it holds a comma, a quote or a line break, or begins or
// ends with a space.
QString toCsv(const QAbstractItemModel& model, QList<int> columns = {});
