// The history window over a HistoryModel on a read-only connection of its own.
#include "app/HistoryDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <atomic>

#include "app/DesignScale.h"
#include "programming/HistoryTable.h"
#include "programming/LogFile.h"
#include "programming/SqliteUpdateHistory.h"

namespace {

QString uniqueConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("zorvaflash-history-view-%1").arg(next++);
}

QString dialogText(const char* text) { return QCoreApplication::translate("HistoryDialog", text); }

}  // namespace

HistoryDialog::HistoryDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_connection(uniqueConnectionName()) {
  setWindowTitle(QCoreApplication::translate("HistoryDialog", "Update History"));
  auto* layout = new QVBoxLayout(this);
  m_note = new QLabel(this);
  m_note->setWordWrap(true);
  m_note->hide();
  layout->addWidget(m_note);
  m_filterEdit = new QLineEdit(this);
  m_filterEdit->setPlaceholderText(
      QCoreApplication::translate("HistoryDialog", "Filter by device name or serial"));
  m_filterEdit->setClearButtonEnabled(true);
  layout->addWidget(m_filterEdit);
  m_table = new QTableView(this);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->verticalHeader()->hide();
  layout->addWidget(m_table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_exportButton = buttons->addButton(
      QCoreApplication::translate("HistoryDialog", "&Export CSV..."), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_exportButton, &QPushButton::clicked, this, &HistoryDialog::chooseAndExport);

  m_model = new HistoryModel(this);
  m_table->setModel(m_model);
  if (const QString why = openDatabase(path); !why.isEmpty()) {
    say(why);
    m_filterEdit->setEnabled(false);
    m_exportButton->setEnabled(false);
  } else {
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(HistoryModel::Time, Qt::DescendingOrder);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &HistoryDialog::filter);
  }
  m_table->resizeColumnsToContents();
  fitToColumns();
}

// The designed size at the user's font, and wide enough to show every column in full where the
// screen has room; a larger font or a longer translation widens it rather than cutting off the
// last column.
void HistoryDialog::fitToColumns() {
  const DesignScale scale;
  const QMargins margins = layout()->contentsMargins();
  const int columns = m_table->horizontalHeader()->length() + 2 * m_table->frameWidth() +
                      m_table->verticalScrollBar()->sizeHint().width();
  QSize size = scale(900, 420).expandedTo({columns + margins.left() + margins.right(), 0});
  // Within the screen's work area with the window manager's frame, which the style estimates
  // until the dialog is framed.
  if (const QScreen* screen = this->screen()) {
    const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QSize frame(border,
                      border + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    size = size.boundedTo(screen->availableGeometry().size() - frame);
  }
  resize(size);
}

HistoryDialog::~HistoryDialog() {
  // The model's query ends before its connection goes.
  delete m_model;
  m_model = nullptr;
  if (QSqlDatabase::contains(m_connection)) {
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
  }
}

QString HistoryDialog::openDatabase(const QString& path) {
  if (path.isEmpty()) return dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "No history is kept."));
  // Nothing is created just to be looked at.
  if (!QFileInfo::exists(path))
    return dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "No update has been recorded yet."));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
  db.setDatabaseName(path);
  // The window never waits long for a program that holds the database.
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
  QString why =
      db.open() ? m_model->setDatabase(db) : SqliteUpdateHistory::problemText(db.lastError());
  if (why.isEmpty()) return {};
  return dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be shown: %1 (%2)."))
      .arg(why, path);
}

void HistoryDialog::filter(const QString& text) {
  const QString why = m_model->setNameOrSerial(text);
  if (why.isEmpty())
    m_note->hide();
  else
    say(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be read: %1.")).arg(why));
}

void HistoryDialog::say(const QString& text) {
  m_note->setText(text);
  m_note->show();
}

QString HistoryDialog::exportCsv(const QString& path) {
  if (!m_exportButton->isEnabled())
    return QCoreApplication::translate("HistoryDialog", "no history to export");
  // The shown columns in the shown order, the rows as sorted and filtered.
  const QHeaderView* header = m_table->horizontalHeader();
  QList<int> columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (!header->isSectionHidden(c)) columns.append(c);
  }
  return saveLogFile(path, m_model->toCsv(columns));
}

void HistoryDialog::chooseAndExport() {
  const QString path = QFileDialog::getSaveFileName(
      this, QCoreApplication::translate("HistoryDialog", "Export CSV"),
      QStringLiteral("history.csv"),
      QCoreApplication::translate("HistoryDialog", "CSV files (*.csv);;All files (*)"));
  if (path.isEmpty()) return;
  if (const QString why = exportCsv(path); !why.isEmpty())
    QMessageBox::warning(this, QCoreApplication::translate("HistoryDialog", "Export CSV"), why);
}
