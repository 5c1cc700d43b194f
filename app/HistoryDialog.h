// "Update History...": the recorded runs in a table sorted by any column, filtered by device
// name or serial, bench, outcome and days, with "Export CSV...". It only reads the history,
// whatever its store and schema version, and says which store it reads.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class HistoryModel;

class HistoryDialog : public QDialog {
 public:
  // Shows the store at `location` (an SQLite file's path or a postgresql:// URI); when there is
  // none yet, or it cannot be read, the dialog says so above an empty table. The rows arrive
  // from a reading thread: the window never waits for them.
  HistoryDialog(const QString& location, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  QTableView* table() const { return m_table; }
  QLineEdit* filterEdit() const { return m_filterEdit; }
  QLineEdit* benchEdit() const { return m_benchEdit; }
  // All outcomes, succeeded, failed, or not programmed.
  QComboBox* outcomeChoice() const { return m_outcomeChoice; }
  // The first and last day shown; at their minimum date, that side is open.
  QDateEdit* fromEdit() const { return m_fromEdit; }
  QDateEdit* throughEdit() const { return m_throughEdit; }
  HistoryModel* model() const { return m_model; }
  // The line above the table; hidden when there is nothing to say.
  QLabel* note() const { return m_note; }
  // Which store the table shows.
  QLabel* source() const { return m_source; }
  // Writes what the table shows, in its order, to `path`; returns an empty text or the reason.
  QString exportCsv(const QString& path);

 private:
  void loaded(const QString& problem);
  void say(const QString& text);
  void chooseAndExport();
  void fitToColumns();
  void applyFilters();

  QString m_location;
  bool m_shown = false;  // the first rows have been read
  HistoryModel* m_model = nullptr;
  QLabel* m_source = nullptr;
  QLabel* m_note = nullptr;
  QTableView* m_table = nullptr;
  QLineEdit* m_filterEdit = nullptr;
  QLineEdit* m_benchEdit = nullptr;
  QComboBox* m_outcomeChoice = nullptr;
  QDateEdit* m_fromEdit = nullptr;
  QDateEdit* m_throughEdit = nullptr;
  QPushButton* m_exportButton = nullptr;
};
