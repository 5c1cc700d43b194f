// The update history on real SQLite files: runs written and read back, one transaction per run,
// the schema migrated, a database that cannot be used reported instead of stopping anything,
// and the table filtered and exported as CSV.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <tuple>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "programming/HistoryTable.h"
#include "programming/SqliteUpdateHistory.h"

namespace {

// Feeds made-up device results to SqliteUpdateHistory and checks what lands in the file through
// separate, short-lived SQLite connections. device() builds one result, record() stores a list of
// them as a run and returns an empty string or an error text, and column() and userVersion() then
// read the file from outside. Tests on the History fixture each get a fresh temporary folder, so
// they share no database. The last two tests need no database: they run toCsv and HistoryFilter
// over a QStandardItemModel.
DeviceResult device(const char* name, const char* serial, DeviceOutcome outcome) {
  DeviceResult d;
  d.name = QString::fromUtf8(name);
  d.serial = QString::fromUtf8(serial);
  d.driverName = QStringLiteral("tolmu");
  d.deviceIndex = 1;
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  d.outcome = outcome;
  // The code follows from the outcome: 3 for ProgrammingFailed, 0 for the others. The field test
  // relies on this when it expects 0, 3, 0 for its three devices.
  d.libraryCode = outcome == DeviceOutcome::ProgrammingFailed ? 3 : 0;
  d.afterRestart = AfterRestart::Found;
  d.firmwareAfter = QStringLiteral("1.9.2");
  return d;
}

// Fixed and in UTC, so the stored text does not depend on the clock or time zone of the machine:
// it reads back as 2026-03-01T09:30:00Z.
const QDateTime kTime = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// Reads a column of every row through a connection of its own, as another program would.
QStringList column(const QString& path, const QString& name) {
  // Stays empty when the database cannot be opened or the query fails, so an empty result does not
  // by itself prove that the table exists.
  QStringList values;
  {
    // The inner block destroys the query and the connection handle before removeDatabase() runs.
    // Qt warns about a connection that is still in use when it is removed, and its queries stop
    // working.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
    db.setDatabaseName(path);
    if (db.open()) {
      // The name goes into the SQL as it stands, so a caller may pass an expression as well as a
      // column. Ordering by id gives the rows in the order they were inserted.
      QSqlQuery query(
          QStringLiteral("SELECT ") + name + QStringLiteral(" FROM updates ORDER BY id"), db);
      while (query.next()) values << query.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("read"));
  return values;
}

int userVersion(const QString& path) {
  // Remains -1 if the file cannot be opened or read, which cannot be mistaken for the 0 that
  // SQLite reports for a database whose version was never set.
  int version = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(QStringLiteral("PRAGMA user_version"), db);
      if (query.next()) version = query.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("v"));
  return version;
}

class History : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // The two folders above the file do not exist at first. A test that does not create them itself
  // therefore also checks that the history does so.
  QString path() const { return dir.filePath(QStringLiteral("state/zorvaflash/history.sqlite")); }
  QTemporaryDir dir;
};

TEST_F(History, RunsAreWrittenAndReadBackWithEveryField) {
  SqliteUpdateHistory history(path());
  ASSERT_EQ(
      history.record(kTime, QStringLiteral("/firmware"),
                     {device("Vandrel Marvo", "310552", DeviceOutcome::Updated),
                      device("Vandrel Marvo II", "312907", DeviceOutcome::ProgrammingFailed)}),
      QString());
  ASSERT_EQ(history.record(kTime.addSecs(60), QStringLiteral("/other"),
                           {device("Vandrel USB-CAN Light", "120388", DeviceOutcome::NoPackage)}),
            QString());
  // Closed before the file is read, so the checks see only what has reached the disk and no
  // connection of the history is in the way.
  history.close();

  // One row per device, not per run: the two devices of the first run share its time, and the run
  // recorded 60 seconds later has 09:31.
  EXPECT_EQ(
      column(path(), QStringLiteral("time")),
      (QStringList{QStringLiteral("2026-03-01T09:30:00Z"), QStringLiteral("2026-03-01T09:30:00Z"),
                   QStringLiteral("2026-03-01T09:31:00Z")}));
  EXPECT_EQ(column(path(), QStringLiteral("folder")),
            (QStringList{QStringLiteral("/firmware"), QStringLiteral("/firmware"),
                         QStringLiteral("/other")}));
  EXPECT_EQ(
      column(path(), QStringLiteral("serial")),
      (QStringList{QStringLiteral("310552"), QStringLiteral("312907"), QStringLiteral("120388")}));
  EXPECT_EQ(column(path(), QStringLiteral("outcome")),
            (QStringList{QStringLiteral("updated"), QStringLiteral("programming-failed"),
                         QStringLiteral("no-package")}));
  EXPECT_EQ(column(path(), QStringLiteral("library_code")),
            (QStringList{QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("0")}));
  // Joins six columns with bars so that one comparison covers them all. Only the first row is
  // compared, the one for serial 310552.
  EXPECT_EQ(column(path(), QStringLiteral("device || '|' || device_index || '|' || driver || '|' ||"
                                          " firmware_before || '|' || package || '|' ||"
                                          " firmware_after"))
                .first(),
            QStringLiteral("Vandrel Marvo|1|tolmu|1.8.40|marvo|1.9.2"));
  EXPECT_EQ(userVersion(path()), SqliteUpdateHistory::kSchemaVersion);
}

TEST_F(History, TheDefaultPlaceFollowsXdgStateHome) {
  // The variable has to be set in the test's environment. If it were unset, the expected path
  // would shrink to /zorvaflash/history.sqlite at the root.
  EXPECT_EQ(SqliteUpdateHistory::defaultPath(),
            qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/zorvaflash/history.sqlite"));
}

TEST_F(History, AnOlderSchemaIsMigratedKeepingItsRows) {
  // SQLite creates a missing file but not a missing folder, and here the test opens the database
  // before the history gets a chance to create the folder.
  QDir().mkpath(QFileInfo(path()).absolutePath());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
    db.setDatabaseName(path());
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    // Version 1 as the first release wrote it.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "CREATE TABLE updates (id INTEGER PRIMARY KEY, time TEXT NOT NULL, folder TEXT NOT NULL,"
        " device TEXT NOT NULL, serial TEXT NOT NULL, device_index INTEGER NOT NULL,"
        " driver TEXT NOT NULL, firmware_before TEXT NOT NULL, package TEXT NOT NULL,"
        " outcome TEXT NOT NULL, library_code INTEGER NOT NULL, firmware_after TEXT NOT NULL)")));
    // The values carry no column names, so they must follow the twelve columns of the table above
    // in order.
    ASSERT_TRUE(query.exec(QStringLiteral(
        "INSERT INTO updates VALUES (1, 't', 'f', 'Old', '1', 0, 'tolmi', '1.0.0', 'currentdir',"
        " 'updated', 0, '1.0.1')")));
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 1")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("old"));

  SqliteUpdateHistory history(path());
  ASSERT_EQ(
      history.record(kTime, QStringLiteral("/f"), {device("New", "2", DeviceOutcome::Updated)}),
      QString());
  history.close();

  // The old row comes first and is still there, and the new run was added to the same table after
  // it.
  EXPECT_EQ(column(path(), QStringLiteral("device")),
            (QStringList{QStringLiteral("Old"), QStringLiteral("New")}));
  // A literal 2, where the first test uses kSchemaVersion, so raising the schema version means
  // changing this line as well.
  EXPECT_EQ(userVersion(path()), 2);
}

// Root may write anywhere; for the read-only folder the test gives up that power on its own
// thread (file-permission checks use the calling thread's capabilities) while it runs.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    // Without root there is nothing to give up. m_changed stays false on each early return, and
    // the destructor then leaves the capabilities alone.
    if (::geteuid() != 0) return;
    // Version 3 of the interface spreads the 64 capability bits over two structures of 32 bits,
    // hence the arrays of two. The pid in the header stays 0, which means the calling thread.
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // All three capabilities have numbers below 32, so their bits are in the first structure. Only
    // the effective set is reduced; the permitted set keeps them, and that is what lets the
    // destructor raise them again.
    reduced[0].effective &=
        ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH) | (1U << CAP_FOWNER));
    m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
  }
  // Must run on the thread that ran the constructor, since capabilities belong to a thread.
  ~WithoutPermissionOverride() {
    if (m_changed) ::syscall(SYS_capset, &m_header, m_saved);
  }

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_changed = false;
};

// A database that cannot be used is reported, never thrown, and nothing is half-written.
TEST_F(History, UnusableDatabasesAreReportedNotFatal) {
  // A corrupt file.
  const QString corrupt = dir.filePath(QStringLiteral("corrupt.sqlite"));
  {
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A SQLite file starts with a fixed header text, so 4096 bytes of x are refused as not being a
    // database.
    file.write(QByteArray(4096, 'x'));
  }
  SqliteUpdateHistory corruptHistory(corrupt);
  EXPECT_TRUE(
      corruptHistory.record(kTime, QStringLiteral("/f"), {device("A", "1", DeviceOutcome::Updated)})
          .contains(QStringLiteral("corrupt.sqlite")));

  // A folder that cannot be created: its parent is a file.
  QFile parent(dir.filePath(QStringLiteral("file")));
  // Opening for writing creates the file. A path that leads through a plain file cannot be created
  // even by root, so this case needs no capability change.
  ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
  SqliteUpdateHistory noFolder(dir.filePath(QStringLiteral("file/zorvaflash/history.sqlite")));
  EXPECT_TRUE(noFolder.record(kTime, QStringLiteral("/f"), {})
                  .startsWith(QStringLiteral("cannot create the folder")));

  // A read-only folder.
  const QString readOnly = dir.filePath(QStringLiteral("readonly"));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // Read and execute let the owner list and enter the folder, but without write permission no file
  // can be created in it.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  {
    // Declared before the history, so it is destroyed after it: the history lives its whole life
    // without the override.
    WithoutPermissionOverride guard;
    SqliteUpdateHistory inReadOnly(readOnly + QStringLiteral("/history.sqlite"));
    EXPECT_FALSE(
        inReadOnly.record(kTime, QStringLiteral("/f"), {device("A", "1", DeviceOutcome::Updated)})
            .isEmpty());
  }
  // Write permission comes back so that QTemporaryDir can delete the folder at the end of the
  // test.
  QFile::setPermissions(readOnly,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(QFile::exists(readOnly + QStringLiteral("/history.sqlite")));

  // A schema newer than this program knows is left alone.
  const QString newer = dir.filePath(QStringLiteral("newer.sqlite"));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("n"));
    db.setDatabaseName(newer);
    ASSERT_TRUE(db.open());
    // The query runs as soon as it is constructed, so the temporary object is enough to write the
    // version into the file.
    QSqlQuery(QStringLiteral("PRAGMA user_version = 99"), db);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("n"));
  SqliteUpdateHistory newerHistory(newer);
  // The run has no devices, yet the error is still reported, so an empty list does not skip the
  // check of the database.
  EXPECT_TRUE(newerHistory.record(kTime, QStringLiteral("/f"), {})
                  .contains(QStringLiteral("newer version")));
  EXPECT_EQ(userVersion(newer), 99);
}

TEST_F(History, ALockedDatabaseIsReportedAndTheRunIsWrittenWholeLater) {
  SqliteUpdateHistory history(path());
  // Opened before the lock is taken, so that the folder exists for the second connection and the
  // lock meets the writing of a run, not the first opening.
  ASSERT_EQ(history.open(), QString());
  {
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
    other.setDatabaseName(path());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    // An exclusive transaction keeps every other connection from writing until it ends, so
    // record() has to give up and return its error.
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    EXPECT_TRUE(history
                    .record(kTime, QStringLiteral("/f"),
                            {device("A", "1", DeviceOutcome::Updated),
                             device("B", "2", DeviceOutcome::Updated)})
                    .contains(QStringLiteral("locked")));
    ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("o"));
  // Neither A nor B is there: a run that fails leaves no part of itself behind.
  EXPECT_TRUE(column(path(), QStringLiteral("device")).isEmpty());

  // The same object is used again without being reopened, so a failed run must not leave it with a
  // transaction still pending.
  EXPECT_EQ(history.record(kTime, QStringLiteral("/f"), {device("C", "3", DeviceOutcome::Updated)}),
            QString());
  history.close();
  // Only C is found, so the run that failed earlier was not kept back and written along with this
  // one.
  EXPECT_EQ(column(path(), QStringLiteral("device")), QStringList{QStringLiteral("C")});
}

TEST(HistoryTable, CsvQuotesWhatWouldOtherwiseBreakAField) {
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Serial")});
  const QList<QStringList> rows = {
      {QStringLiteral("Plain"), QStringLiteral("1")},
      {QStringLiteral("Comma, inside"), QStringLiteral("say \"hi\"")},
      {QStringLiteral("two\nlines"), QStringLiteral(" padded ")},
      {QStringLiteral("caf\u00e9"), QString()},
  };
  // The model takes ownership of the items, so nothing here deletes them.
  for (const QStringList& row : rows)
    model.appendRow({new QStandardItem(row[0]), new QStandardItem(row[1])});

  // Commas, quotes, line feeds and outer spaces each cause a field to be quoted, and inner quotes
  // are doubled: say "hi" becomes "say ""hi""". Records end with CR LF, while the line feed inside
  // a field stays as it is. An empty field is written as nothing, which leaves the last record
  // ending in a comma.
  EXPECT_EQ(toCsv(model), QStringLiteral("Device,Serial\r\n"
                                         "Plain,1\r\n"
                                         "\"Comma, inside\",\"say \"\"hi\"\"\"\r\n"
                                         "\"two\nlines\",\" padded \"\r\n"
                                         "caf\u00e9,\r\n"));
  // The list picks the columns by index, for the header too. With Serial alone, the empty serial
  // of the last row becomes an empty line.
  EXPECT_EQ(toCsv(model, {1}),
            QStringLiteral("Serial\r\n1\r\n\"say \"\"hi\"\"\"\r\n\" padded \"\r\n\r\n"));
}

TEST(HistoryTable, FilterKeepsRowsWhoseNameOrSerialMatches) {
  QStandardItemModel model(0, 3);
  for (const auto& [name, serial, folder] : {std::tuple{"Vandrel Marvo", "310552", "marvo 3105"},
                                             std::tuple{"Vandrel Marvo II", "312907", "x"},
                                             std::tuple{"Vandrel USB-CAN Light", "120388", "x"}})
    model.appendRow({new QStandardItem(QString::fromUtf8(name)),
                     new QStandardItem(QString::fromUtf8(serial)),
                     new QStandardItem(QString::fromUtf8(folder))});
  // The two numbers are the model columns to search, name and serial.
  HistoryFilter filter(0, 1);
  filter.setSourceModel(&model);
  // Reads through the filter at each call, so it returns the rows that the latest search text lets
  // through.
  auto shown = [&] {
    QStringList names;
    for (int r = 0; r < filter.rowCount(); ++r) names << filter.index(r, 0).data().toString();
    return names;
  };

  // Lower case finds Marvo, so case is ignored, and the text may stand anywhere in the name.
  filter.setNameOrSerial(QStringLiteral("marvo"));
  EXPECT_EQ(shown(),
            (QStringList{QStringLiteral("Vandrel Marvo"), QStringLiteral("Vandrel Marvo II")}));
  // Found inside serial 310552; 312907 shares only the first two digits and is hidden.
  filter.setNameOrSerial(QStringLiteral("3105"));  // the third column does not count
  EXPECT_EQ(shown(), QStringList{QStringLiteral("Vandrel Marvo")});
  // An empty text lifts the filter, and all three rows are back.
  filter.setNameOrSerial(QString());
  EXPECT_EQ(filter.rowCount(), 3);
}

}  // namespace
