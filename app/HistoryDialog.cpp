// The history window over a HistoryModel, which reads the store on a thread of its own.
#include "app/HistoryDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "app/DesignScale.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/StoreAddress.h"
#include "programming/LogFile.h"

namespace {

// Shows recorded runs in a table with a filter, a note line and a CSV export. The constructor
// builds the controls, then hands the store to the model, whose loaded signal brings the result to
// HistoryDialog::loaded. The first load without a problem enables filter and export and sizes the
// columns; later ones just update the note. The export button's enabled state thus also tells
// exportCsv whether there is anything to write. Translations name the HistoryDialog context
// explicitly, since a class without Q_OBJECT would get its base's context from tr.
QString dialogText(const char* text) { return QCoreApplication::translate("HistoryDialog", text); }

}  // namespace

HistoryDialog::HistoryDialog(const QString& location, QWidget* parent)
    : QDialog(parent), m_location(location) {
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
  m_filterEdit->setEnabled(false);
  layout->addWidget(m_filterEdit);
  m_table = new QTableView(this);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->verticalHeader()->hide();
  layout->addWidget(m_table);
  m_source = new QLabel(this);
  m_source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_source->setWordWrap(true);
  layout->addWidget(m_source);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_exportButton = buttons->addButton(
      QCoreApplication::translate("HistoryDialog", "&Export CSV..."), QDialogButtonBox::ActionRole);
  m_exportButton->setEnabled(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_exportButton, &QPushButton::clicked, this, &HistoryDialog::chooseAndExport);

  // Attached before the early return below, so that the table has a model even when no history is
  // kept.
  m_model = new HistoryModel(this);
  m_table->setModel(m_model);
  fitToColumns();
  // Returning here leaves the filter and the export disabled for good, as no load will enable
  // them.
  if (location.isEmpty()) {
    m_source->hide();
    say(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "No history is kept.")));
    return;
  }
  m_source->setText(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "History in %1")).arg(location));
  // Connected before the store is set, so that no result can be missed.
  connect(m_model, &HistoryModel::loaded, this, &HistoryDialog::loaded);
  m_model->setStore(StoreAddress::parse(location));
  m_table->setSortingEnabled(true);
  // The latest runs come first until the user picks another column.
  m_table->sortByColumn(HistoryModel::Time, Qt::DescendingOrder);
  connect(m_filterEdit, &QLineEdit::textChanged, m_model, &HistoryModel::setNameOrSerial);
}

// The designed size at the user's font, and wide enough to show every column in full where the
// screen has room; a larger font or a longer translation widens it rather than cutting off the
// last column.
void HistoryDialog::fitToColumns() {
  const DesignScale scale;
  const QMargins margins = layout()->contentsMargins();
  const int columns = m_table->horizontalHeader()->length() + 2 * m_table->frameWidth() +
                      m_table->verticalScrollBar()->sizeHint().width();
  // expandedTo takes the larger value of each dimension, and the 0 leaves the height alone: at 9
  // points a needed width of 837 keeps the designed 900, while 987 widens the dialog to 987.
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

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::loaded(const QString& problem) {
  if (!m_shown) {
    if (!problem.isEmpty()) {
      // The nothingRecordedText message stands as it is; any other problem is wrapped together
      // with the location. Passing both to one arg call keeps a "%2" inside the problem from being
      // replaced.
      say(problem == nothingRecordedText()
              ? problem
              : dialogText(
                    QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be shown: %1 (%2)."))
                    .arg(problem, m_location));
      return;
    }
    // Set once: loads after this one leave the column widths and the window size as the user has
    // them.
    m_shown = true;
    m_filterEdit->setEnabled(true);
    m_exportButton->setEnabled(true);
    m_table->resizeColumnsToContents();
    fitToColumns();
  }
  if (problem.isEmpty())
    m_note->hide();
  else
    say(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be read: %1."))
            .arg(problem));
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
  // Walks the header from left to right and translates each position to the model's column: of
  // three columns, with column 2 dragged to the front and column 1 hidden, the result is 2, 0.
  QList<int> columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (!header->isSectionHidden(c)) columns.append(c);
  }
  QString problem;
  const QString csv = m_model->toCsv(columns, &problem);
  // A problem while building the text means that no file is written.
  return problem.isEmpty() ? saveLogFile(path, csv) : problem;
}

void HistoryDialog::chooseAndExport() {
  const QString path = QFileDialog::getSaveFileName(
      this, QCoreApplication::translate("HistoryDialog", "Export CSV"),
      QStringLiteral("history.csv"),
      QCoreApplication::translate("HistoryDialog", "CSV files (*.csv);;All files (*)"));
  // The path is empty when the user cancels.
  if (path.isEmpty()) return;
  if (const QString why = exportCsv(path); !why.isEmpty())
    QMessageBox::warning(this, QCoreApplication::translate("HistoryDialog", "Export CSV"), why);
}
