// The history window over a QSqlTableModel of the table "updates".
#include "app/HistoryDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

#include "programming/HistoryTable.h"
#include "programming/LogFile.h"
#include "programming/SqliteUpdateHistory.h"

namespace {

struct Column {
  const char* field;
  const char* title;
};
constexpr Column kColumns[] = {
    {"time", "Time (UTC)"},    {"device", "Device"},          {"serial", "Serial"},
    {"device_index", "Index"}, {"firmware_before", "Before"}, {"firmware_after", "After"},
    {"outcome", "Outcome"},    {"library_code", "Code"},      {"package", "Package"},
    {"folder", "Folder"},
};

}  // namespace

HistoryDialog::HistoryDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_history(std::make_unique<SqliteUpdateHistory>(path)) {
  setWindowTitle(QStringLiteral("Update History"));
  resize(900, 420);
  auto* layout = new QVBoxLayout(this);
  m_filterEdit = new QLineEdit(this);
  m_filterEdit->setPlaceholderText(QStringLiteral("Filter by device name or serial"));
  m_filterEdit->setClearButtonEnabled(true);
  layout->addWidget(m_filterEdit);
  m_table = new QTableView(this);
  layout->addWidget(m_table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* exportButton =
      buttons->addButton(QStringLiteral("&Export CSV..."), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(exportButton, &QPushButton::clicked, this, &HistoryDialog::chooseAndExport);

  const QString why = path.isEmpty() ? QStringLiteral("no history is kept") : m_history->open();
  if (!why.isEmpty()) {
    layout->insertWidget(0,
                         new QLabel(QStringLiteral("The history cannot be shown: ") + why, this));
    m_filterEdit->setEnabled(false);
    exportButton->setEnabled(false);
    return;
  }

  m_model = new QSqlTableModel(this, m_history->database());
  m_model->setTable(QStringLiteral("updates"));
  m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
  m_model->select();
  // The table is small enough to hold whole, so that sorting and filtering see every row.
  while (m_model->canFetchMore()) m_model->fetchMore();

  const QSqlRecord record = m_model->record();
  m_filter = new HistoryFilter(record.indexOf(QStringLiteral("device")),
                               record.indexOf(QStringLiteral("serial")), this);
  m_filter->setSourceModel(m_model);
  m_table->setModel(m_filter);
  for (int c = 0; c < record.count(); ++c) m_table->setColumnHidden(c, true);
  for (int visual = 0; visual < static_cast<int>(std::size(kColumns)); ++visual) {
    const int c = record.indexOf(QString::fromLatin1(kColumns[visual].field));
    m_model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kColumns[visual].title));
    m_table->setColumnHidden(c, false);
    m_table->horizontalHeader()->moveSection(m_table->horizontalHeader()->visualIndex(c), visual);
  }
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->verticalHeader()->hide();
  m_table->setSortingEnabled(true);
  m_table->sortByColumn(record.indexOf(QStringLiteral("time")), Qt::DescendingOrder);
  m_table->resizeColumnsToContents();
  connect(m_filterEdit, &QLineEdit::textChanged, m_filter, &HistoryFilter::setNameOrSerial);
}

HistoryDialog::~HistoryDialog() {
  // The model's queries end before the connection is closed.
  delete m_filter;
  delete m_model;
}

QString HistoryDialog::exportCsv(const QString& path) {
  if (m_filter == nullptr) return QStringLiteral("no history to export");
  // The shown columns in the shown order, the rows as sorted and filtered.
  const QHeaderView* header = m_table->horizontalHeader();
  QList<int> columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (!header->isSectionHidden(c)) columns.append(c);
  }
  return saveLogFile(path, toCsv(*m_filter, columns));
}

void HistoryDialog::chooseAndExport() {
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export CSV"), QStringLiteral("history.csv"),
      QStringLiteral("CSV files (*.csv);;All files (*)"));
  if (path.isEmpty()) return;
  if (const QString why = exportCsv(path); !why.isEmpty())
    QMessageBox::warning(this, QStringLiteral("Export CSV"), why);
}
