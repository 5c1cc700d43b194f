// "Update History...": the recorded runs in a table sorted by any column, filtered by device
// name or serial, with "Export CSV...". It only reads the history, whatever its schema version.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class HistoryModel;

class HistoryDialog : public QDialog {
 public:
  // Shows the database at `path`; when there is none yet, or it cannot be read, the dialog
  // says so above an empty table.
  HistoryDialog(const QString& path, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  QTableView* table() const { return m_table; }
  QLineEdit* filterEdit() const { return m_filterEdit; }
  // The line above the table; hidden when there is nothing to say.
  QLabel* note() const { return m_note; }
  // Writes what the table shows, in its order, to `path`; returns an empty text or the reason.
  QString exportCsv(const QString& path);

 private:
  QString openDatabase(const QString& path);
  void filter(const QString& text);
  void say(const QString& text);
  void chooseAndExport();
  void fitToColumns();

  QString m_connection;
  HistoryModel* m_model = nullptr;
  QLabel* m_note = nullptr;
  QTableView* m_table = nullptr;
  QLineEdit* m_filterEdit = nullptr;
  QPushButton* m_exportButton = nullptr;
};
