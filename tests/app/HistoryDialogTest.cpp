// The history window over real databases: it shows words and filters, exports what it shows,
// says why when there is nothing to show, reads an older schema without changing it, and its
// reading as it scrolls never keeps the history's writer waiting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "app/HistoryDialog.h"
#include "history/HistoryModel.h"
#include "history/JournalledHistory.h"
#include "history/ReleasedHistory.h"
#include "mocks/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// Checks the history window against databases that the tests write themselves. Most tests record
// runs through JournalledHistory with results built here, wait until they are written, and then
// open a HistoryDialog on the same path. Both writing and reading go on in the background, so
// waitUntilWritten has to come before the window is opened, and read() after each change of a
// filter, before rows are compared. The results are successful updates by default; a test changes
// the fields it is about.
DeviceResult device(const char* name, const char* serial) {
  DeviceResult d;
  d.name = QString::fromUtf8(name);
  d.serial = QString::fromUtf8(serial);
  d.driverName = QStringLiteral("tolmu");
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("currentdir");
  d.outcome = DeviceOutcome::Updated;
  d.afterRestart = AfterRestart::Found;
  d.firmwareAfter = QStringLiteral("1.8.40");
  return d;
}

// Given in UTC, so its local day depends on the time zone: at UTC-10 it is 23:30 on 28 February.
// The day filters therefore take their dates from toLocalTime().
const QDateTime kTime = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// Each test has a scratch folder of its own. The database in it does not exist until a test writes
// one, which the test for an empty history relies on.
class HistoryDialogTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path() const { return dir.filePath(QStringLiteral("history.sqlite")); }
  QString journal() const { return dir.filePath(QStringLiteral("journal")); }
  // The window reads on a thread of its own: until its model has answered.
  static bool read(const HistoryDialog& dialog) {
    return waitFor([&] { return !dialog.model()->isLoading(); });
  }
  // What an export answers once its rows are read and written.
  static QString exported(HistoryDialog& dialog, const QString& path) {
    // Empty until the callback has run; after that an empty string means success and any other
    // text is the reason for the failure.
    std::optional<QString> problem;
    dialog.exportCsv(path, [&](const QString& why) { problem = why; });
    return waitFor([&] { return problem.has_value(); }) ? *problem : QStringLiteral("(no answer)");
  }
  QTemporaryDir dir;
};

TEST_F(HistoryDialogTest, FiltersAndExportsWhatItShowsInWords) {
  {
    JournalledHistory history(StoreAddress::parse(path()), journal());
    history.beginRun(kTime, QStringLiteral("/bench, left"), {});
    // The comma in the folder and the equals sign and quotes in the second name try out the CSV
    // rules: the expected line has quotes around such fields, inner quotes doubled, and an
    // apostrophe before the leading equals sign. The serial -1 stays as it is.
    history.endRun({device("Vandrel Marvo", "310552"), device("=Vandrel \"Light\"", "-1")});
    ASSERT_TRUE(history.waitUntilWritten(10s));
  }
  HistoryDialog dialog(path());
  ASSERT_TRUE(read(dialog));
  EXPECT_FALSE(dialog.note()->isVisibleTo(&dialog));
  ASSERT_EQ(dialog.table()->model()->rowCount(), 2);

  // Matches "Light" in the second device's name, so upper and lower case make no difference.
  dialog.filterEdit()->setText(QStringLiteral("light"));
  ASSERT_TRUE(read(dialog));
  ASSERT_EQ(dialog.table()->model()->rowCount(), 1);
  // The columns as the user arranged them.
  dialog.table()->horizontalHeader()->setSectionsMovable(true);
  // The export follows the order on screen and leaves out hidden columns: the column moved from
  // position 9 to the front is Folder, which opens the expected header, and column 0 is absent.
  dialog.table()->horizontalHeader()->moveSection(9, 0);
  dialog.table()->horizontalHeader()->hideSection(0);
  const QString csv = dir.filePath(QStringLiteral("out.csv"));
  ASSERT_EQ(exported(dialog, csv), QString());

  QFile file(csv);
  // Opened without the Text flag, which would turn CR LF into LF and hide the line endings
  // compared below.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("Folder,Device,Serial,Index,Before,After,Outcome,Code,Package\r\n"
                           "\"/bench, left\",\"'=Vandrel \"\"Light\"\"\",-1,0,1.8.40,1.8.40,"
                           "programmed; reports 1.8.40 as before; it may already have had this "
                           "firmware,0,(working folder)\r\n"));
}

// The bench, outcome and day filters narrow the rows in the store, each as it is changed.
TEST_F(HistoryDialogTest, FiltersByBenchOutcomeAndDay) {
  {
    JournalledHistory history(StoreAddress::parse(path()), journal());
    DeviceResult failed = device("Vandrel Marvo II", "312907");
    failed.outcome = DeviceOutcome::ProgrammingFailed;
    failed.libraryCode = 3;
    history.beginRun(kTime, QStringLiteral("/f"), {});
    history.endRun({device("Vandrel Marvo", "310552"), failed});
    // The second run is two days later, so a limit set on the day between separates the two.
    history.beginRun(kTime.addDays(2), QStringLiteral("/f"), {});
    history.endRun({device("Vandrel Marvo", "310553")});
    ASSERT_TRUE(history.waitUntilWritten(10s));
  }
  HistoryDialog dialog(path());
  ASSERT_TRUE(read(dialog));
  ASSERT_EQ(dialog.table()->model()->rowCount(), 3);
  // Reads the serials from top to bottom, so the comparisons check the order of the rows as well
  // as their choice.
  const auto serials = [&] {
    QStringList shown;
    for (int row = 0; row < dialog.table()->model()->rowCount(); ++row)
      shown << dialog.table()->model()->index(row, HistoryModel::Serial).data().toString();
    return shown;
  };
  dialog.outcomeChoice()->setCurrentIndex(2);  // failed
  ASSERT_TRUE(read(dialog));
  EXPECT_EQ(serials(), QStringList{QStringLiteral("312907")});
  dialog.outcomeChoice()->setCurrentIndex(1);  // succeeded
  ASSERT_TRUE(read(dialog));
  // The later run comes first although it was recorded last.
  EXPECT_EQ(serials(), (QStringList{QStringLiteral("310553"), QStringLiteral("310552")}));
  // One day after the first run leaves only the run of two days after. The outcome choice still
  // stands, so the filters add up.
  dialog.fromEdit()->setDate(kTime.toLocalTime().date().addDays(1));
  ASSERT_TRUE(read(dialog));
  EXPECT_EQ(serials(), QStringList{QStringLiteral("310553")});
  dialog.fromEdit()->setDate(dialog.fromEdit()->minimumDate());  // any day again
  // The last day is included: the first run took place on it and stays, while the later one drops
  // out.
  dialog.throughEdit()->setDate(kTime.toLocalTime().date());
  ASSERT_TRUE(read(dialog));
  EXPECT_EQ(serials(), QStringList{QStringLiteral("310552")});
  dialog.benchEdit()->setText(QStringLiteral("no such bench"));
  ASSERT_TRUE(read(dialog));
  EXPECT_EQ(serials(), QStringList());
  // A file is one bench's: its column is kept out of sight, and out of the CSV.
  EXPECT_TRUE(dialog.table()->isColumnHidden(HistoryModel::Bench));
}

TEST_F(HistoryDialogTest, SaysWhyWhenThereIsNothingToShow) {
  QFile corrupt(dir.filePath(QStringLiteral("corrupt.sqlite")));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  // An SQLite file starts with a fixed header, so a block of one repeated letter cannot be taken
  // for a database.
  corrupt.write(QByteArray(4096, 'x'));
  corrupt.close();

  // A path where no file exists yet, no path at all, and a file that is no database: each has its
  // own words, but the same empty table and disabled filter.
  const struct {
    QString path;
    const char* note;
  } cases[] = {
      {path(), "No update has been recorded yet."},
      {QString(), "No history is kept."},
      {corrupt.fileName(),
       "The history cannot be shown: the file is damaged or is not an "
       "update history"},
  };
  for (const auto& c : cases) {
    HistoryDialog dialog(c.path);
    ASSERT_TRUE(read(dialog));
    EXPECT_TRUE(dialog.note()->isVisibleTo(&dialog));
    // Only the beginning is compared, so the note may go on with details.
    EXPECT_TRUE(dialog.note()->text().startsWith(QString::fromUtf8(c.note)))
        << dialog.note()->text().toStdString();
    EXPECT_EQ(dialog.table()->model()->rowCount(), 0);
    EXPECT_FALSE(dialog.filterEdit()->isEnabled());
    EXPECT_FALSE(exported(dialog, dir.filePath(QStringLiteral("out.csv"))).isEmpty());
  }
  // Looking creates nothing.
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(HistoryDialogTest, ReadsAnOlderSchemaWithoutChangingIt) {
  // Writes a database of schema version 2 with a single row, whose outcome is stored as the code
  // 'no-package'; the window has to show it in words.
  ASSERT_TRUE(writeReleasedHistory(
      path(), 2,
      QStringLiteral("(1, '2025-01-02T08:00:00Z', '/a', 'Old', '1', 0, 'tolmi', '1.0.0', 'mzorva',"
                     " 'no-package', 0, '1.0.0')")));

  {
    // The inner block closes the window before the file is examined, so the check sees what it
    // left behind.
    HistoryDialog dialog(path());
    ASSERT_TRUE(read(dialog));
    ASSERT_EQ(dialog.table()->model()->rowCount(), 1);
    EXPECT_EQ(dialog.table()->model()->index(0, 6).data().toString(),
              QStringLiteral("no package for it in this folder"));
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
  db.setDatabaseName(path());
  ASSERT_TRUE(db.open());
  QSqlQuery version(QStringLiteral("PRAGMA user_version"), db);
  ASSERT_TRUE(version.next());
  // Still 2, so opening the window did not raise the schema version.
  EXPECT_EQ(version.value(0).toInt(), 2);
  version.finish();
  db.close();
  // removeDatabase expects no handle on the connection to be left, so db gives up its own first.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// At a larger font the window grows with its columns instead of cutting off the last one (where
// the screen has room: 12 points on this one).
TEST_F(HistoryDialogTest, ShowsEveryColumnInFullAtALargeFont) {
  {
    DeviceResult d = device("Vandrel Marvo", "310552");
    d.outcome = DeviceOutcome::NoPackage;
    d.afterRestart = AfterRestart::NotChecked;
    JournalledHistory history(StoreAddress::parse(path()), journal());
    history.beginRun(kTime, QStringLiteral("/bench"), {});
    history.endRun({d});
    ASSERT_TRUE(history.waitUntilWritten(10s));
  }
  const QFont font = QApplication::font();
  QFont larger = font;
  larger.setPointSizeF(12);
  // Set before the window is built, so that its columns are measured with the larger font.
  QApplication::setFont(larger);
  {
    HistoryDialog dialog(path());
    dialog.show();
    // Sizes and positions are settled only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(read(dialog));
    const QTableView* table = dialog.table();
    ASSERT_EQ(table->model()->rowCount(), 1);
    const QHeaderView* header = table->horizontalHeader();
    // The last place on screen is a visual position; logicalIndex turns it into the column number
    // that the calls below take.
    const int lastColumn = header->logicalIndex(header->count() - 1);
    // Left edge plus width is the column's right edge, which has to lie within the visible part of
    // the table.
    EXPECT_LE(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn),
              table->viewport()->width());
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width());
  }
  QApplication::setFont(font);
}

// The window reads only the rows it shows, so its query stays open while it is on screen.
TEST_F(HistoryDialogTest, AnOpenWindowNeverKeepsTheWriterWaiting) {
  JournalledHistory history(StoreAddress::parse(path()), journal());
  QList<DeviceResult> many;
  // More rows than the window reads at first, so that it still has some to fetch when the writer
  // comes along.
  for (int i = 0; i < 1000; ++i) many << device("Vandrel Marvo", "310552");
  history.beginRun(kTime, QStringLiteral("/f"), many);
  ASSERT_TRUE(history.waitUntilWritten(10s));

  HistoryDialog dialog(path());
  ASSERT_TRUE(read(dialog));
  ASSERT_GT(dialog.table()->model()->rowCount(), 0);
  // Without rows left to fetch, the write below would not meet a half-read history and the test
  // would show nothing.
  ASSERT_TRUE(dialog.table()->model()->canFetchMore({}));
  // Written while the dialog is still alive; a reader that held the database would make the wait
  // below run out.
  history.endRun({device("Vandrel Marvo II", "312907")});
  EXPECT_TRUE(history.waitUntilWritten(5s));
}

}  // namespace
