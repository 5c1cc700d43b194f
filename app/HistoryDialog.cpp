// The history window over a HistoryModel, which reads the store on a thread of its own.
#include "app/HistoryDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DesignScale.h"
#include "app/LineChart.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/LineOverview.h"
#include "history/StoreAddress.h"
#include "history/record/DeviceResult.h"
#include "programming/LogFile.h"

namespace {

// Builds a dialog with two tabs over a recorded update history: a filtered table of updates that
// can be exported as CSV, and an overview with a chart and the state of the benches. A
// HistoryModel feeds the table and a LineOverview the other tab, and both answer by signals. An
// announced change starts a short timer; when it fires, the overview is read again and the table
// is marked stale, to be refreshed once it stands at its top and is idle. Filters and export stay
// disabled until the first successful load. Load problems and a running export share one note
// line, where the export has priority.
QString dialogText(const char* text) { return QCoreApplication::translate("HistoryDialog", text); }

// The earliest day a date filter offers; at it, the filter is open.
const QDate kOpenDay(2000, 1, 1);

// The outcomes each choice of the outcome filter keeps, in the order offered.
QStringList chosenOutcomes(int choice) {
  // The case numbers are positions in the outcome box as the constructor fills it, so the two must
  // be reordered together. The empty list of the default branch stands for "All outcomes".
  switch (choice) {
    case 1:
      return succeededOutcomes();
    case 2:
      return failedOutcomes();
    case 3: {
      // Neither tried nor under way: those whose device the run never programmed.
      return {QStringLiteral("pending"),
              QStringLiteral("no-package"),
              QStringLiteral("earlier-device-failed"),
              QStringLiteral("ended-by-error"),
              QStringLiteral("stopped"),
              QStringLiteral("not-reached"),
              QStringLiteral("not-attached")};
    }
    default:
      return {};
  }
}

// Qt shows the special text in place of the date while the edit stands at its minimum. Minimum and
// starting date must therefore both be kOpenDay, or the edit would open on a plain date that
// filters.
QDateEdit* dayEdit(const QString& openText, QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setMinimumDate(kOpenDay);
  edit->setSpecialValueText(openText);
  edit->setDate(kOpenDay);
  edit->setEnabled(false);
  return edit;
}

}  // namespace

// Without a location the constructor stops early: the model gets no store, the overview reader and
// its timer are not created, and the filters and the export button remain disabled.
HistoryDialog::HistoryDialog(const QString& location, QWidget* parent)
    : QDialog(parent), m_location(location) {
  setWindowTitle(QCoreApplication::translate("HistoryDialog", "Update History"));
  auto* layout = new QVBoxLayout(this);
  m_note = new QLabel(this);
  m_note->setWordWrap(true);
  m_note->hide();
  layout->addWidget(m_note);
  m_tabs = new QTabWidget(this);
  auto* tablePage = new QWidget(m_tabs);
  auto* tableLayout = new QVBoxLayout(tablePage);
  tableLayout->setContentsMargins({});
  m_filterEdit = new QLineEdit(this);
  m_filterEdit->setPlaceholderText(
      QCoreApplication::translate("HistoryDialog", "Filter by device name or serial"));
  m_filterEdit->setClearButtonEnabled(true);
  m_filterEdit->setEnabled(false);
  auto* filters = new QHBoxLayout;
  filters->addWidget(m_filterEdit, 3);
  m_benchEdit = new QLineEdit(this);
  m_benchEdit->setPlaceholderText(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Bench")));
  m_benchEdit->setClearButtonEnabled(true);
  m_benchEdit->setEnabled(false);
  filters->addWidget(m_benchEdit, 1);
  m_outcomeChoice = new QComboBox(this);
  m_outcomeChoice->addItems({dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "All outcomes")),
                             dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Succeeded")),
                             dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Failed")),
                             dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Not programmed"))});
  m_outcomeChoice->setEnabled(false);
  filters->addWidget(m_outcomeChoice);
  m_fromEdit = dayEdit(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "From any day")), this);
  m_throughEdit = dayEdit(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Through any day")), this);
  filters->addWidget(m_fromEdit);
  filters->addWidget(m_throughEdit);
  tableLayout->addLayout(filters);
  m_table = new QTableView(this);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->verticalHeader()->hide();
  tableLayout->addWidget(m_table);
  m_tabs->addTab(tablePage, dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "&Updates")));
  // This call sets the period box, live note, chart and bench table, so it must come before the
  // connections below that use them.
  m_tabs->addTab(overviewPage(), dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "&Overview")));
  layout->addWidget(m_tabs);
  m_source = new QLabel(this);
  m_source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_source->setWordWrap(true);
  layout->addWidget(m_source);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_exportButton = buttons->addButton(
      QCoreApplication::translate("HistoryDialog", "&Export CSV..."), QDialogButtonBox::ActionRole);
  m_exportButton->setEnabled(false);
  layout->addWidget(buttons);
  // Close carries the reject role, so a click on it arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_exportButton, &QPushButton::clicked, this, &HistoryDialog::chooseAndExport);

  // The model must be set before the dialog is sized, because the header has no columns to measure
  // until then.
  m_model = new HistoryModel(this);
  m_table->setModel(m_model);
  fitToColumns();
  if (location.isEmpty()) {
    m_source->hide();
    say(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "No history is kept.")));
    return;
  }
  m_source->setText(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "History in %1")).arg(location));
  // Connected before the store is set, so that the answer to the first read cannot be missed.
  connect(m_model, &HistoryModel::loaded, this, &HistoryDialog::loaded);
  const StoreAddress address = StoreAddress::parse(location);
  // A server's history is a line's, of many benches; a file is one bench's.
  if (address.kind != StoreAddress::Postgres) m_table->hideColumn(HistoryModel::Bench);
  m_model->setStore(address);
  m_table->setSortingEnabled(true);
  m_table->sortByColumn(HistoryModel::Time, Qt::DescendingOrder);
  // The name filter goes straight to the model with each edit of the text; the other filters share
  // applyFilters, which hands over all of their values whichever one changed.
  connect(m_filterEdit, &QLineEdit::textChanged, m_model, &HistoryModel::setNameOrSerial);
  connect(m_benchEdit, &QLineEdit::textChanged, this, &HistoryDialog::applyFilters);
  connect(m_outcomeChoice, &QComboBox::currentIndexChanged, this, &HistoryDialog::applyFilters);
  connect(m_fromEdit, &QDateEdit::dateChanged, this, &HistoryDialog::applyFilters);
  connect(m_throughEdit, &QDateEdit::dateChanged, this, &HistoryDialog::applyFilters);

  m_overview = new LineOverview(this);
  m_settle = new QTimer(this);
  // Each announced change restarts the 150 ms, so a burst of writes leads to one read after the
  // last of them. Changes at 0, 100 and 200 ms, for example, are read at about 350 ms.
  m_settle->setSingleShot(true);
  m_settle->setInterval(150);
  connect(m_settle, &QTimer::timeout, this, &HistoryDialog::storeChanged);
  connect(m_overview, &LineOverview::changed, m_settle, qOverload<>(&QTimer::start));
  connect(m_overview, &LineOverview::loaded, this, &HistoryDialog::showOverview);
  connect(m_periodChoice, &QComboBox::currentIndexChanged, this, &HistoryDialog::readOverview);
  connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &HistoryDialog::refreshTableAtTop);
  // A write announced while the table was being read is read once that read has answered.
  connect(m_model, &HistoryModel::loaded, this, &HistoryDialog::refreshTableAtTop);
  m_overview->setStore(address);
}

// Runs inside the constructor before the period box is connected, so filling the box, which
// selects its first entry, does not ask for a read while m_overview does not exist yet.
QWidget* HistoryDialog::overviewPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins({});
  auto* top = new QHBoxLayout;
  m_periodChoice = new QComboBox(page);
  m_periodChoice->addItems({dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Per hour, today")),
                            dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Per hour, 7 days")),
                            dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Per day, 30 days"))});
  top->addWidget(m_periodChoice);
  m_liveNote = new QLabel(page);
  top->addWidget(m_liveNote, 1);
  layout->addLayout(top);
  m_chart = new LineChart(page);
  layout->addWidget(m_chart, 3);
  m_benches = new QTableWidget(0, 4, page);
  m_benches->setHorizontalHeaderLabels(
      {dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Bench")),
       dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Now")),
       dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Last result")),
       dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "First-pass yield today"))});
  m_benches->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_benches->verticalHeader()->hide();
  m_benches->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(m_benches, 2);
  return page;
}

void HistoryDialog::readOverview() {
  const int choice = m_periodChoice->currentIndex();
  // The first argument is true for hourly rows, the second is the number of days. The box's
  // entries thus become (true, 1), (true, 7) and (false, 30), and have to keep that order.
  m_overview->read(choice != 2, choice == 0 ? 1 : choice == 1 ? 7 : 30);
}

void HistoryDialog::storeChanged() {
  readOverview();
  // The table is only marked here, since refreshing it at once would move the rows under a reader
  // who has scrolled down. The flag stays set until a refresh is possible.
  m_tableStale = true;
  refreshTableAtTop();
}

void HistoryDialog::refreshTableAtTop() {
  // A refresh put off here is tried again by the signals connected in the constructor: the scroll
  // bar's when it returns to 0, and the model's when the read under way has answered.
  if (!m_tableStale || m_table->verticalScrollBar()->value() != 0 || m_model->isLoading()) return;
  // Cleared before the read, because the loaded signal that answers it leads back here and would
  // start another read if the flag were still set.
  m_tableStale = false;
  m_model->refresh();
}

namespace {

QString localTime(const QString& stored) {
  const QDateTime time = QDateTime::fromString(stored, Qt::ISODate);
  // Text that does not parse as an ISO date is shown as stored rather than as an empty cell.
  if (!time.isValid()) return stored;
  const QDateTime local = time.toLocalTime();
  // The day is compared after conversion to local time: a time stored as 22:30 UTC is 00:30 of the
  // next day on a machine two hours ahead, and it is that day which decides whether the date is
  // left out.
  return local.date() == QDate::currentDate()
             ? QLocale().toString(local.time(), QLocale::ShortFormat)
             : QLocale().toString(local, QLocale::ShortFormat);
}

// `whole` must not be zero; both callers test for it first. The result is rounded to whole
// percent, so 2 of 3 gives "67 %".
QString percent(qint64 part, qint64 whole) {
  return QStringLiteral("%1 %").arg(
      QLocale().toString(100.0 * double(part) / double(whole), 'f', 0));
}

}  // namespace

void HistoryDialog::showOverview(const LineOverviewData& data) {
  ++m_overviewReads;
  // An empty history is no failure, so its text is left out here and the note goes on to say
  // whether the overview is live.
  m_liveNote->setText(
      !data.problem.isEmpty() && data.problem != nothingRecordedText()
          ? dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "The overview cannot be read: %1."))
                .arg(data.problem)
      : m_overview->following()
          ? dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Live: shown as the benches record."))
          : QString());
  qint64 firstPasses = 0;
  qint64 firstPassSuccesses = 0;
  // The rows are held by pointer into `data.today`, so the table must not outlive this call.
  QHash<QString, const HistorySummaryRow*> today;
  for (const HistorySummaryRow& row : data.today) {
    firstPasses += row.firstPasses;
    firstPassSuccesses += row.firstPassSuccesses;
    today.insert(row.group, &row);
  }
  const int choice = m_periodChoice->currentIndex();
  QString caption = choice == 2
                        ? dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Updates per day"))
                        : dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Updates per hour"));
  // The sums run over all of today's rows, so larger benches weigh more: 8 of 10 and 3 of 5 give
  // 11 of 15, shown as 73 %, not the mean of 80 % and 60 %. With no first pass today the caption
  // ends before the yield, which also avoids dividing by zero.
  if (firstPasses > 0)
    caption += QStringLiteral(" \u2014 ") +
               dialogText(QT_TRANSLATE_NOOP("HistoryDialog",
                                            "first-pass yield today: %1 (%2 of %3 units)"))
                   .arg(percent(firstPassSuccesses, firstPasses))
                   .arg(firstPassSuccesses)
                   .arg(firstPasses);
  m_chart->setRows(data.chart, caption);

  m_benches->setRowCount(static_cast<int>(data.benches.size()));
  for (int r = 0; r < data.benches.size(); ++r) {
    const BenchNow& bench = data.benches[r];
    // A named device takes precedence over the running flag: "Running" appears only for a bench
    // that is running without a device to name, and "Idle" when neither is given.
    QString now = dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Idle"));
    if (!bench.device.isEmpty())
      now = dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Programming %1 (%2) since %3"))
                .arg(bench.device, bench.serial, localTime(bench.since));
    else if (bench.running)
      now = dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Running"));
    // Remains empty for a bench without a result. The texts are filled in by a single arg call, so
    // a percent sign and digit inside a device name are not taken for a placeholder.
    QString last;
    if (!bench.lastDevice.isEmpty())
      last = dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "%1 (%2): %3, %4"))
                 .arg(bench.lastDevice, bench.lastSerial,
                      outcomeWords(bench.lastOutcome, bench.lastCode, bench.lastAfter),
                      localTime(bench.lastTime));
    QString yield;
    // A bench missing from today's rows yields a null pointer. It gets an empty cell, as does one
    // without first passes, so that "0 %" is shown only where units really failed.
    if (const HistorySummaryRow* row = today.value(bench.bench); row && row->firstPasses > 0)
      yield = percent(row->firstPassSuccesses, row->firstPasses);
    const QString cells[] = {bench.bench, now, last, yield};
    // The table takes ownership of each item and deletes the one it replaces, so repeated reads do
    // not pile up items. The 4 has to match the column count given in overviewPage.
    for (int c = 0; c < 4; ++c) m_benches->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  m_benches->resizeColumnsToContents();
}

// Each filter returns at once: the model reads on its own thread.
void HistoryDialog::applyFilters() {
  m_model->setBench(m_benchEdit->text().trimmed());
  m_model->setOutcomes(chosenOutcomes(m_outcomeChoice->currentIndex()));
  // An edit still at kOpenDay is passed on as a null date, which means no limit on that side.
  const auto day = [](const QDateEdit* edit) {
    return edit->date() == kOpenDay ? QDate() : edit->date();
  };
  m_model->setDays(day(m_fromEdit), day(m_throughEdit));
}

// The designed size at the user's font, and wide enough to show every column in full where the
// screen has room; a larger font or a longer translation widens it rather than cutting off the
// last column.
void HistoryDialog::fitToColumns() {
  const DesignScale scale;
  const QMargins margins = layout()->contentsMargins();
  // Hidden columns do not count in the header's length. The scroll bar's width is added even while
  // it is not shown, so that its appearance does not take room from the last column.
  const int columns = m_table->horizontalHeader()->length() + 2 * m_table->frameWidth() +
                      m_table->verticalScrollBar()->sizeHint().width();
  // The zero height lets the columns widen the dialog without changing its height. A 12-point font
  // scales 900 by 420 to 1200 by 560, and columns needing 1300 would then give 1300 by 560.
  QSize size = scale(900, 420).expandedTo({columns + margins.left() + margins.right(), 0});
  // Within the screen's work area with the window manager's frame, which the style estimates
  // until the dialog is framed.
  if (const QScreen* screen = this->screen()) {
    const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QSize frame(border,
                      border + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // Applied last, so the screen wins over both the design and the columns; the table then has to
    // scroll sideways.
    size = size.boundedTo(screen->availableGeometry().size() - frame);
  }
  resize(size);
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::loaded(const QString& problem) {
  // Until a first load succeeds, a problem leaves the dialog disabled and the next answer is again
  // treated as the first. Once rows have been shown, a later problem only changes the note.
  if (!m_shown) {
    if (!problem.isEmpty()) {
      say(problem == nothingRecordedText()
              ? problem
              : dialogText(
                    QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be shown: %1 (%2)."))
                    .arg(problem, m_location));
      return;
    }
    m_shown = true;
    for (QWidget* filter : std::initializer_list<QWidget*>{
             m_filterEdit, m_benchEdit, m_outcomeChoice, m_fromEdit, m_throughEdit})
      filter->setEnabled(true);
    m_exportButton->setEnabled(true);
    // Done on the first success only, so later refreshes keep the column widths and the dialog
    // size the user has set.
    m_table->resizeColumnsToContents();
    fitToColumns();
  }
  if (problem.isEmpty())
    say({});
  else
    say(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "The history cannot be read: %1."))
            .arg(problem));
}

void HistoryDialog::say(const QString& text) {
  // The text is stored as well as shown, because a load may answer during an export; it then
  // appears when the export ends.
  m_noteText = text;
  showNote();
}

void HistoryDialog::showNote() {
  const QString text =
      m_export ? dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "Exporting CSV...")) : m_noteText;
  m_note->setText(text);
  m_note->setVisible(!text.isEmpty());
}

// `done` receives an empty text on success and the reason otherwise. A refusal calls it before
// this method returns; if the dialog is closed while the rows are awaited, it is not called at
// all.
void HistoryDialog::exportCsv(const QString& path,
                              std::function<void(const QString& problem)> done) {
  if (!m_shown) return done(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "no history to export")));
  if (m_export)
    return done(dialogText(QT_TRANSLATE_NOOP("HistoryDialog", "another export is under way")));
  // The shown columns in the shown order, the rows as sorted and filtered.
  const QHeaderView* header = m_table->horizontalHeader();
  QList<int> columns;
  // Walks the visual positions and collects logical indexes: a header showing columns 2, 0, 1 with
  // 0 hidden gives 2, 1.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int c = header->logicalIndex(visual);
    if (!header->isSectionHidden(c)) columns.append(c);
  }
  // This object is both the mark that an export is running and the context its answer depends on,
  // so deleting it cancels the answer.
  m_export = new QObject(this);
  m_exportButton->setEnabled(false);
  showNote();
  m_model->exportCsv(
      columns, m_export,
      [this, path, done = std::move(done)](const QString& csv, const QString& problem) {
        // Ends the export before reporting, so the note and the button are already restored when
        // `done` opens a message box that waits for the user.
        endExport();
        done(problem.isEmpty() ? saveLogFile(path, csv) : problem);
      });
}

// The export's answer, should it still come, finds its context gone.
void HistoryDialog::endExport() {
  delete m_export;
  // Must be null before showNote, which takes a set pointer as a running export and would keep
  // "Exporting CSV..." on screen.
  m_export = nullptr;
  m_exportButton->setEnabled(m_shown);
  showNote();
}

// Closed while an export waits for its rows: they are not written.
void HistoryDialog::done(int result) {
  // The Close button and the Escape key get here too, since QDialog::reject calls done.
  if (m_export) endExport();
  QDialog::done(result);
}

void HistoryDialog::chooseAndExport() {
  const QString path = QFileDialog::getSaveFileName(
      this, QCoreApplication::translate("HistoryDialog", "Export CSV"),
      QStringLiteral("history.csv"),
      QCoreApplication::translate("HistoryDialog", "CSV files (*.csv);;All files (*)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  exportCsv(path, [this](const QString& why) {
    // Success is silent; only a reason for failure is shown.
    if (!why.isEmpty())
      QMessageBox::warning(this, QCoreApplication::translate("HistoryDialog", "Export CSV"), why);
  });
}
