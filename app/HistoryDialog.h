// "Update History...": the recorded runs in a table sorted by any column, filtered by device
// name or serial, bench, outcome and days, with "Export CSV..."; beside it the line at a glance:
// each bench's updates per hour or day by outcome, today's first-pass yield and what each bench
// is doing now. Both follow the store as it is written. It only reads the history, whatever its
// store and schema version, and says which store it reads.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;
class HistoryModel;
class LineChart;
class LineOverview;
struct LineOverviewData;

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
  // The table's tab and the overview's.
  QTabWidget* tabs() const { return m_tabs; }
  LineChart* chart() const { return m_chart; }
  // Per hour today, per hour over the last seven days, per day over the last 30.
  QComboBox* periodChoice() const { return m_periodChoice; }
  // A row per bench: its name, what it is doing now, its last result, today's first-pass yield.
  QTableWidget* benches() const { return m_benches; }
  // How many times the overview has been read and shown.
  int overviewReads() const { return m_overviewReads; }
  // Writes what the table shows, in its order, to `path` once its rows are read, which the
  // window does not wait for; `done` then gets an empty text or the reason. Closing the window
  // first drops the export: nothing is written, and `done` is not called.
  void exportCsv(const QString& path, std::function<void(const QString& problem)> done);
  bool isExporting() const { return m_export != nullptr; }
  QPushButton* exportButton() const { return m_exportButton; }
  // Closing drops an export under way.
  void done(int result) override;

 private:
  void loaded(const QString& problem);
  void say(const QString& text);
  void chooseAndExport();
  void endExport();
  // The note of the history's state, or that it exports.
  void showNote();
  void fitToColumns();
  void applyFilters();
  QWidget* overviewPage();
  void readOverview();
  void showOverview(const LineOverviewData& data);
  // The store has been written: the overview is read again, and so is the table while its
  // newest rows are in view (else once they are scrolled back to).
  void storeChanged();
  void refreshTableAtTop();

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
  QString m_noteText;           // what the note says of the history; hidden when empty
  QObject* m_export = nullptr;  // while an export runs: its answer is taken while this lives
  QTabWidget* m_tabs = nullptr;
  LineChart* m_chart = nullptr;
  QComboBox* m_periodChoice = nullptr;
  QTableWidget* m_benches = nullptr;
  QLabel* m_liveNote = nullptr;
  LineOverview* m_overview = nullptr;
  QTimer* m_settle = nullptr;  // one read for a burst of announcements
  bool m_tableStale = false;
  int m_overviewReads = 0;
};
