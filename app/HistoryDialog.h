// "Update History...": the recorded runs in a sortable table, filtered by device name or
// serial, with "Export CSV...".
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;
class QSqlTableModel;
class QTableView;
class HistoryFilter;
class SqliteUpdateHistory;

class HistoryDialog : public QDialog {
 public:
  // Shows the database at `path`; when it cannot be opened the dialog says why.
  HistoryDialog(const QString& path, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  QTableView* table() const { return m_table; }
  QLineEdit* filterEdit() const { return m_filterEdit; }
  // Writes what the table shows, in its order, to `path`; returns an empty text or the reason.
  QString exportCsv(const QString& path);

 private:
  void chooseAndExport();

  std::unique_ptr<SqliteUpdateHistory> m_history;
  QSqlTableModel* m_model = nullptr;
  HistoryFilter* m_filter = nullptr;
  QTableView* m_table = nullptr;
  QLineEdit* m_filterEdit = nullptr;
};
