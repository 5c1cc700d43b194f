// The update history on real SQLite files: every outcome as the results block, its headline and
// the stored row show it; a run stored as it goes and one that never ended marked later; the
// schema migrated with data in it; a busy or unusable database, whose rows wait in the journal;
// and the table for people, filtered, sorted and exported as CSV.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "CapturedMessages.h"
#include "history/HistoryModel.h"
#include "history/HistoryStore.h"
#include "history/JournalledHistory.h"
#include "history/ReleasedHistory.h"
#include "history/RunJournal.h"
#include "history/SqliteHolder.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakeRunServices.h"
#include "mocks/WaitFor.h"
#include "programming/RunResults.h"

namespace {

using namespace std::chrono_literals;

// Fills in a device as it looks after a run that went well: found after the restart, going from
// 1.8.40 to 1.9.2. The outcome alone decides the library code, 3 for a failed programming and 0
// otherwise, so a test that changes the outcome later has to set the code itself, and one about a
// missing or unchecked device has to overwrite afterRestart.
DeviceResult device(const char* name, const char* serial, DeviceOutcome outcome) {
  DeviceResult d;
  d.name = QString::fromUtf8(name);
  d.serial = QString::fromUtf8(serial);
  d.driverName = QStringLiteral("tolmu");
  d.deviceIndex = 1;
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  d.outcome = outcome;
  d.libraryCode = outcome == DeviceOutcome::ProgrammingFailed ? 3 : 0;
  d.afterRestart = AfterRestart::Found;
  d.firmwareAfter = QStringLiteral("1.9.2");
  return d;
}

// Kept in UTC because the store writes UTC text: this time comes back as 2026-03-01T09:30:00Z
// wherever the tests run, while the table for people shows it in local time.
const QDateTime kTime = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// Runs `body` on a connection of its own to `path`, as another program would.
void withConnection(const QString& path, const std::function<void(QSqlDatabase&)>& body) {
  {
    // The handle lives in an inner block so that it is gone before removeDatabase below; Qt
    // complains about a connection that is removed while a handle still refers to it. The fixed
    // name means calls must not be nested.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
    db.setDatabaseName(path);
    // If the file cannot be opened the body is skipped without a word, so callers see an empty
    // result, not an error.
    if (db.open()) body(db);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

// One value per row of `sql`, NULL shown as "NULL".
QStringList rows(const QString& path, const QString& sql) {
  // The query is created inside the lambda, so it is finished before withConnection drops the
  // connection. A statement that fails has no next row and gives an empty list, which a comparison
  // with the expected rows then shows.
  QStringList values;
  withConnection(path, [&](QSqlDatabase& db) {
    QSqlQuery query(sql, db);
    while (query.next())
      values << (query.isNull(0) ? QStringLiteral("NULL") : query.value(0).toString());
  });
  return values;
}

// The name is pasted into the statement, so callers can pass a whole SQL expression and check
// several columns in one string. In SQL, joining with NULL gives NULL, which is why the callers
// wrap columns that may be empty in IFNULL. Ordering by id gives the rows in the order they were
// first stored.
QStringList column(const QString& path, const QString& name) {
  return rows(path, QStringLiteral("SELECT ") + name + QStringLiteral(" FROM updates ORDER BY id"));
}

// Does `change` and waits until `model` has read its rows; the problem it reported, if any.
QString loaded(HistoryModel& model, const std::function<void()>& change) {
  // The spy has to exist before the change is made, or a signal sent during the change would be
  // missed. Waiting for isLoading() to end as well matters when one change starts several reads:
  // the text returned is then that of the last one. A timeout gives "no answer", which differs
  // from the empty string callers expect on success.
  QSignalSpy spy(&model, &HistoryModel::loaded);
  change();
  if (!waitFor([&] { return !spy.isEmpty() && !model.isLoading(); }))
    return QStringLiteral("no answer");
  return spy.last().first().toString();
}

// Reads what the model holds at this moment, so with a long history it covers the pages fetched so
// far and not the whole table.
QStringList shown(const HistoryModel& model, int column) {
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.index(r, column).data().toString();
  return values;
}

// The model's CSV of `columns`, or why there is none, once its reading thread has answered.
QString exported(HistoryModel& model, const QList<int>& columns) {
  QObject context;
  std::optional<QString> answer;
  model.exportCsv(columns, &context, [&](const QString& csv, const QString& problem) {
    answer = problem.isEmpty() ? csv : QStringLiteral("problem: ") + problem;
  });
  return waitFor([&] { return answer.has_value(); }) ? *answer : QStringLiteral("no answer");
}

// Gives -1 when nothing could be read, which stays apart from 0, the version SQLite reports for a
// database where none was set.
int userVersion(const QString& path) {
  const QStringList version = rows(path, QStringLiteral("PRAGMA user_version"));
  return version.isEmpty() ? -1 : version.first().toInt();
}

// Each test gets a fresh temporary folder in which state/zorvaflash does not exist yet, so the
// history has to create the folders itself. Reports are gathered in the fixture, which outlives
// the histories that the tests create as locals.
class History : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path() const { return dir.filePath(QStringLiteral("state/zorvaflash/history.sqlite")); }
  QString journal() const { return dir.filePath(QStringLiteral("state/zorvaflash/journal")); }
  // Every report the history makes.
  void listen(JournalledHistory& history) {
    history.setUnavailableReport([this](const QString& why) { reports << why; });
  }
  QTemporaryDir dir;
  QStringList reports;
};

// One device of a run, from the start to the stored row: what the results block says of it,
// the headline, the stored row and the history window's words must agree.
struct OutcomeCase {
  // Becomes part of the test's name through the generator at the end of the list, so it must be
  // unique and hold nothing but letters and digits.
  const char* name;
  DeviceOutcome outcome;
  const char* tag;    // empty: never resolved
  const char* after;  // the version the rebuilt list shows; null: missing after the restart
  const char* line;
  const char* summary;
  // Library code, package and version after are written as NULL here when the column itself is
  // NULL, not when it holds that text.
  const char* stored;  // outcome|library_code|package|firmware_after
};
// Lets GoogleTest print the case by its name in messages; without it the struct would be shown as
// raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class Outcomes : public History, public testing::WithParamInterface<OutcomeCase> {};

// Takes one device through the order a real run needs: added to the results, stored as pending by
// beginRun, given its outcome, compared with the rebuilt list by verify, and stored for good by
// endRun. VersionUnchanged shows why verify matters: the outcome goes in as Updated, the rebuilt
// list still says 1.8.40, and the stored word becomes version-unchanged.
TEST_P(Outcomes, ResultsBlockSummaryAndStoredRowAgree) {
  const OutcomeCase& c = GetParam();
  DeviceRow row;
  row.caption = QStringLiteral("Vandrel Marvo");
  row.serial = QStringLiteral("310552");
  row.index = 2;
  row.driverName = QStringLiteral("tolmu");
  row.firmware = QStringLiteral("1.8.40");
  RunResults results;
  results.add(row);
  JournalledHistory history(StoreAddress::parse(path()), journal());
  listen(history);
  history.beginRun(kTime, QStringLiteral("/firmware"), results.devices());

  DeviceResult& result = *results.find(row);
  result.tag = QString::fromUtf8(c.tag);
  result.outcome = c.outcome;
  // A negative code, unlike the 3 that device() uses, shows that the sign reaches both the results
  // line and the row. The 0 given to other outcomes is stored as 0 for a device that was
  // programmed, but as NULL for one that never was, as in NoPackage.
  result.libraryCode = c.outcome == DeviceOutcome::ProgrammingFailed ? -7 : 0;
  history.updateDevice(0, result);
  // Stands for the device list as it is read again after the restart. Left empty, it makes the
  // device count as missing.
  FakeDeviceListView rebuilt;
  if (c.after != nullptr) {
    rebuilt.entries.push_back({row, false});
    rebuilt.entries.back().row.firmware = QString::fromUtf8(c.after);
  }
  // Has to come before endRun: the version after and the final outcome are worked out here, and
  // endRun stores what the results hold at that point.
  results.verify(rebuilt);
  history.endRun(results.devices());
  // The writing is not done when endRun returns, so reading the file through another connection
  // without this wait could find the row half-way through its run.
  ASSERT_TRUE(history.waitUntilWritten(10s));

  EXPECT_EQ(results.block(),
            (QStringList{QStringLiteral("Results: ") + QString::fromUtf8(c.summary),
                         QString::fromUtf8(c.line)}));
  EXPECT_EQ(results.summary(), QString::fromUtf8(c.summary));
  // Joins the four columns in the order of OutcomeCase::stored, for instance
  // programming-failed|-7|marvo|1.8.40.
  EXPECT_EQ(column(path(), QStringLiteral("outcome || '|' || IFNULL(library_code, 'NULL') || '|'"
                                          " || IFNULL(package, 'NULL') || '|' ||"
                                          " IFNULL(firmware_after, 'NULL')")),
            QStringList{QString::fromUtf8(c.stored)});
  EXPECT_EQ(rows(path(), QStringLiteral("SELECT state FROM runs")),
            QStringList{QStringLiteral("completed")});
  // The history window reads the same words back from the stored row.
  HistoryModel model;
  // setStore starts a read that finishes later, hence the wait through loaded(); an empty text
  // means that no problem was reported.
  ASSERT_EQ(loaded(model, [&] { model.setStore(StoreAddress::parse(path())); }), QString());
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.index(0, HistoryModel::Outcome).data().toString(),
            results.devices().first().outcomeText());
  EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// The headline counts three things apart. Updated counts as programmed and as changed;
// VersionUnchanged as programmed only; MissingAfterRestart as programmed and as missing.
// EndedByErrorThenMissing is gone from the list as well, yet adds nothing to the missing count,
// since it was never programmed. The mark at the start of a line is set for outcomes that need a
// person's attention, so VersionUnchanged goes without it.
INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, Outcomes,
    testing::Values(
        OutcomeCase{"Updated", DeviceOutcome::Updated, "marvo", "1.9.2",
                    "  Vandrel Marvo  310552  1.8.40 -> 1.9.2  updated",
                    "1 of 1 programmed; 1 changed version", "updated|0|marvo|1.9.2"},
        // Programmed without error: not a fault, whatever the version says.
        OutcomeCase{"VersionUnchanged", DeviceOutcome::Updated, "currentdir", "1.8.40",
                    "  Vandrel Marvo  310552  1.8.40 -> 1.8.40  programmed; reports 1.8.40 as "
                    "before; it may already have had this firmware",
                    "1 of 1 programmed; 0 changed version",
                    "version-unchanged|0|currentdir|1.8.40"},
        OutcomeCase{"MissingAfterRestart", DeviceOutcome::Updated, "marvo", nullptr,
                    "! Vandrel Marvo  310552  1.8.40 -> ?  programmed, but missing after the "
                    "restart",
                    "1 of 1 programmed; 0 changed version; 1 missing after the restart",
                    "missing-after-restart|0|marvo|NULL"},
        OutcomeCase{"ProgrammingFailed", DeviceOutcome::ProgrammingFailed, "marvo", "1.8.40",
                    "! Vandrel Marvo  310552  1.8.40 -> 1.8.40  programming failed (code -7)",
                    "0 of 1 programmed; 0 changed version", "programming-failed|-7|marvo|1.8.40"},
        OutcomeCase{"NoPackage", DeviceOutcome::NoPackage, "unknown", "1.8.40",
                    "! Vandrel Marvo  310552  1.8.40 -> 1.8.40  no package for it in this folder",
                    "0 of 1 programmed; 0 changed version", "no-package|NULL|unknown|1.8.40"},
        OutcomeCase{"EarlierDeviceFailed", DeviceOutcome::EarlierDeviceFailed, "marvo", "1.8.40",
                    "! Vandrel Marvo  310552  1.8.40 -> 1.8.40  not programmed: an earlier "
                    "device failed",
                    "0 of 1 programmed; 0 changed version",
                    "earlier-device-failed|NULL|marvo|1.8.40"},
        // Never resolved and gone after the restart: no package, no version after.
        OutcomeCase{"EndedByErrorThenMissing", DeviceOutcome::EndedByError, "", nullptr,
                    "! Vandrel Marvo  310552  1.8.40 -> ?  not programmed: the run was ended by "
                    "an error",
                    "0 of 1 programmed; 0 changed version", "ended-by-error|NULL|NULL|NULL"},
        OutcomeCase{"Stopped", DeviceOutcome::Stopped, "", "1.8.40",
                    "! Vandrel Marvo  310552  1.8.40 -> 1.8.40  not programmed: the update was "
                    "stopped",
                    "0 of 1 programmed; 0 changed version", "stopped|NULL|NULL|1.8.40"}),
    [](const auto& info) { return std::string(info.param.name); });

// The devices are chosen so that each column has entries of different lengths. Names are padded to
// the longest one, 23 characters, and serials and versions to 6, each column followed by two
// spaces; so the serial "1" is followed by seven spaces, five to fill the column and two to part
// it from the next.
TEST(RunResultsBlock, ColumnsLineUpAndOnlyDevicesNeedingAttentionAreMarked) {
  RunResults results;
  FakeDeviceListView rebuilt;
  const struct {
    const char* name;
    const char* serial;
    const char* before;
    const char* after;
    DeviceOutcome outcome;
  } devices[] = {{"Vandrel USB-CAN Compact", "104217", "3.4.12", "3.5.20", DeviceOutcome::Updated},
                 {"Vandrel Marvo", "1", "1.8.4", "1.8.4", DeviceOutcome::ProgrammingFailed},
                 {"Vandrel PCIe-CAN Dual", "208841", "2.1.7", "2.2.3", DeviceOutcome::Updated}};
  for (const auto& d : devices) {
    DeviceRow row;
    row.caption = QString::fromUtf8(d.name);
    row.serial = QString::fromUtf8(d.serial);
    row.firmware = QString::fromUtf8(d.before);
    row.driverName = QStringLiteral("tolmi");
    // add() takes over the version before, so the same row can be given the version after and put
    // into the rebuilt list. The library code is left at its default, which is why the failed
    // device reads "code 0".
    results.add(row).outcome = d.outcome;
    row.firmware = QString::fromUtf8(d.after);
    rebuilt.entries.push_back({row, false});
  }
  results.verify(rebuilt);

  EXPECT_EQ(results.block(),
            (QStringList{
                QStringLiteral("Results: 2 of 3 programmed; 2 changed version"),
                QStringLiteral("  Vandrel USB-CAN Compact  104217  3.4.12 -> 3.5.20  updated"),
                QStringLiteral("! Vandrel Marvo            1       1.8.4  -> 1.8.4   programming "
                               "failed (code 0)"),
                QStringLiteral("  Vandrel PCIe-CAN Dual    208841  2.1.7  -> 2.2.3   updated")}));
}

// Looks at the file twice, once in the middle of the run and once after it, to show that the rows
// exist before any outcome is known and are then changed in place, not added again.
TEST_F(History, ARunIsStoredBeforeProgrammingAndCompletedAsItGoes) {
  JournalledHistory history(StoreAddress::parse(path()), journal());
  listen(history);
  QList<DeviceResult> devices = {device("Vandrel Marvo", "310552", DeviceOutcome::Pending),
                                 device("Vandrel Marvo II", "312907", DeviceOutcome::Pending)};
  history.beginRun(kTime, QStringLiteral("/firmware"), devices);
  devices[0].outcome = DeviceOutcome::Programming;
  // The first argument is the device's position in the list given to beginRun. Only that row
  // changes: the second device still reads pending below.
  history.updateDevice(0, devices[0]);
  ASSERT_TRUE(history.waitUntilWritten(10s));
  EXPECT_EQ(column(path(), QStringLiteral("outcome")),
            (QStringList{QStringLiteral("programming"), QStringLiteral("pending")}));
  // While the run goes on its state is started and its end time is NULL. This pair is what later
  // tells an unfinished run from a completed one.
  EXPECT_EQ(rows(path(), QStringLiteral("SELECT state || '|' || IFNULL(ended, 'NULL') FROM runs")),
            QStringList{QStringLiteral("started|NULL")});

  devices[0].outcome = DeviceOutcome::Updated;
  devices[1].outcome = DeviceOutcome::ProgrammingFailed;
  devices[1].libraryCode = 3;
  // No updateDevice comes before this for the final outcomes, so endRun itself has to store the
  // whole list along with the end of the run.
  history.endRun(devices);
  ASSERT_TRUE(history.waitUntilWritten(10s));

  // The last two parts are the run's number and the place within it: both rows belong to run 1, at
  // places 0 and 1. The codes differ too, 0 for the updated device and 3 for the failed one.
  EXPECT_EQ(column(path(), QStringLiteral("time || '|' || folder || '|' || device || '|' || serial"
                                          " || '|' || device_index || '|' || driver || '|' ||"
                                          " firmware_before || '|' || outcome || '|' ||"
                                          " library_code || '|' || run || '|' || position")),
            (QStringList{QStringLiteral("2026-03-01T09:30:00Z|/firmware|Vandrel Marvo|310552|1|"
                                        "tolmu|1.8.40|updated|0|1|0"),
                         QStringLiteral("2026-03-01T09:30:00Z|/firmware|Vandrel Marvo II|312907|1|"
                                        "tolmu|1.8.40|programming-failed|3|1|1")}));
  EXPECT_EQ(rows(path(), QStringLiteral("SELECT state FROM runs WHERE ended IS NOT NULL")),
            QStringList{QStringLiteral("completed")});
  EXPECT_EQ(userVersion(path()), HistoryStore::kSchemaVersion);
  EXPECT_TRUE(reports.isEmpty());
}

// A run whose process ended part-way keeps what it stored; the next run marks it.
TEST_F(History, ARunThatNeverEndedIsMarkedInterruptedByTheNextOne) {
  {
    // A completed run beside the unfinished one, to show that the marking passes over it: its
    // device still reads updated at the end.
    JournalledHistory finished(StoreAddress::parse(path()), journal());
    finished.beginRun(kTime.addSecs(-600), QStringLiteral("/firmware"),
                      {device("Done", "1", DeviceOutcome::Pending)});
    finished.endRun({device("Done", "1", DeviceOutcome::Updated)});
    ASSERT_TRUE(finished.waitUntilWritten(10s));
    JournalledHistory dying(StoreAddress::parse(path()), journal());
    QList<DeviceResult> devices = {device("First", "2", DeviceOutcome::Pending),
                                   device("Second", "3", DeviceOutcome::Pending),
                                   device("Third", "4", DeviceOutcome::Pending)};
    // The three devices stop at different stages, one programmed, one being programmed and one
    // still pending, because each stage is settled with a word of its own.
    dying.beginRun(QDateTime::currentDateTimeUtc().addSecs(-60), QStringLiteral("/firmware"),
                   devices);
    devices[0].outcome = DeviceOutcome::Updated;
    // The process ended before the list was rebuilt, so nothing is known about the version after.
    // That is why this device is stored as programmed and not as updated.
    devices[0].afterRestart = AfterRestart::NotChecked;
    dying.updateDevice(0, devices[0]);
    devices[1].outcome = DeviceOutcome::Programming;
    dying.updateDevice(1, devices[1]);
    ASSERT_TRUE(dying.waitUntilWritten(10s));
  }  // no endRun: as after a kill or a power cut

  JournalledHistory next(StoreAddress::parse(path()), journal());
  QList<int> marked;
  next.markInterruptedRuns([&](int runs) { marked << runs; });
  // The next run's own rows, stored after the marking was asked for, are left alone.
  next.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"),
                {device("Next", "5", DeviceOutcome::Pending)});
  // Asked again while this history's own run is open. That run is in the state started as well,
  // but it must not be counted, so the second answer is 0.
  next.markInterruptedRuns([&](int runs) { marked << runs; });
  ASSERT_TRUE(next.waitUntilWritten(10s));
  // The counts come back through callbacks, which may arrive later than the end of the writing, so
  // they need a wait of their own.
  ASSERT_TRUE(waitFor([&] { return marked.size() == 2; }));

  // The number is of runs, not of devices: one run was interrupted, although two of its devices
  // were given a new outcome.
  EXPECT_EQ(marked, (QList<int>{1, 0}));
  // A device that was being programmed becomes interrupted, since its state is unknown; one still
  // pending becomes not-reached; one with a result keeps it.
  EXPECT_EQ(column(path(), QStringLiteral("device || ' ' || outcome")),
            (QStringList{QStringLiteral("Done updated"), QStringLiteral("First programmed"),
                         QStringLiteral("Second interrupted"), QStringLiteral("Third not-reached"),
                         QStringLiteral("Next pending")}));
  EXPECT_EQ(rows(path(), QStringLiteral("SELECT state FROM runs ORDER BY id")),
            (QStringList{QStringLiteral("completed"), QStringLiteral("interrupted"),
                         QStringLiteral("started")}));
}

TEST_F(History, TheDefaultPlacesFollowXdgStateHome) {
  // The expected path is built from the variable as the test process sees it, so XDG_STATE_HOME
  // must be set in the environment the tests run in.
  EXPECT_EQ(StoreAddress::defaultSqlitePath(),
            qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/zorvaflash/history.sqlite"));
  EXPECT_EQ(StoreAddress::defaultJournalFolder(),
            qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/zorvaflash/journal"));
}

// The first and the second schema as released, each with two runs in it: the rows are kept,
// grouped into their runs, and may hold unknown values from then on.
TEST_F(History, OlderSchemasAreMigratedKeepingTheirRows) {
  // Each version gets a file of its own and both must end at the current schema with the same
  // rows, so a database from version 1 is brought through the later changes too.
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    const QString path = dir.filePath(QStringLiteral("v%1.sqlite").arg(version));
    // Old A and Old B share their time and folder and so become run 1, at places 0 and 1. Old C
    // has another time and becomes run 2 at place 0. The new run then gets number 3.
    ASSERT_TRUE(writeReleasedHistory(
        path, version,
        QStringLiteral(
            "(1, '2025-01-02T08:00:00Z', '/a', 'Old A', '1', 0, 'tolmi', '1.0.0', 'currentdir',"
            " 'updated', 0, '1.0.1'),"
            "(2, '2025-01-02T08:00:00Z', '/a', 'Old B', '2', 1, 'tolmu', '1.0.0', 'marvo',"
            " 'programming-failed', 3, '1.0.0'),"
            "(3, '2025-01-03T08:00:00Z', '/a', 'Old C', '3', 0, 'tolmi', '1.0.0', 'mzorva',"
            " 'version-unchanged', 0, '1.0.0')")));

    JournalledHistory history(StoreAddress::parse(path), journal());
    listen(history);
    // A device with no package and no library code: both must be stored as NULL in a database that
    // began with an older schema.
    DeviceResult unresolved = device("New", "4", DeviceOutcome::EndedByError);
    unresolved.tag.clear();
    unresolved.afterRestart = AfterRestart::Missing;
    history.beginRun(kTime, QStringLiteral("/f"), {unresolved});
    history.endRun({unresolved});
    ASSERT_TRUE(history.waitUntilWritten(10s));

    EXPECT_EQ(userVersion(path), HistoryStore::kSchemaVersion);
    EXPECT_EQ(
        column(path, QStringLiteral("device || '|' || run || '|' || position || '|' ||"
                                    " IFNULL(package, 'NULL') || '|' ||"
                                    " IFNULL(library_code, 'NULL')")),
        (QStringList{QStringLiteral("Old A|1|0|currentdir|0"), QStringLiteral("Old B|1|1|marvo|3"),
                     QStringLiteral("Old C|2|0|mzorva|0"), QStringLiteral("New|3|0|NULL|NULL")}));
    // The start of a migrated run is taken from the time of its rows, and its state is completed,
    // so the marking of interrupted runs has no reason to touch it.
    EXPECT_EQ(rows(path, QStringLiteral("SELECT started || ' ' || state FROM runs ORDER BY id")),
              (QStringList{QStringLiteral("2025-01-02T08:00:00Z completed"),
                           QStringLiteral("2025-01-03T08:00:00Z completed"),
                           QStringLiteral("2026-03-01T09:30:00Z completed")}));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
  }
}

// Schema 3 as released, with a completed run and one that never ended: the rows are kept, the
// runs gain their bench and id columns, and the unfinished run is settled by the next run.
TEST_F(History, SchemaThreeIsMigratedKeepingItsRowsAndItsUnfinishedRunIsSettled) {
  // The released file is written before any history exists, and SQLite creates a file but not the
  // folders above it.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
  ASSERT_TRUE(writeReleasedHistory3(path()));
  JournalledHistory history(StoreAddress::parse(path()), journal());
  listen(history);
  QList<int> marked;
  // Asked for before the new run begins, so the one run it counts is the unfinished run from the
  // old file.
  history.markInterruptedRuns([&](int runs) { marked << runs; });
  history.beginRun(kTime, QStringLiteral("/f"), {device("New", "5", DeviceOutcome::Pending)});
  history.endRun({device("New", "5", DeviceOutcome::Updated)});
  ASSERT_TRUE(history.waitUntilWritten(10s));
  ASSERT_TRUE(waitFor([&] { return !marked.isEmpty(); }));

  EXPECT_EQ(marked, QList<int>{1});
  EXPECT_EQ(userVersion(path()), HistoryStore::kSchemaVersion);
  // Migrated rows start with seq 0 and keep it even when they are settled, as Old C and Old D
  // show. The new row ends at 2, after one beginRun and one endRun.
  EXPECT_EQ(
      column(path(), QStringLiteral("device || ' ' || outcome || ' ' || run || ' ' || seq")),
      (QStringList{QStringLiteral("Old A updated 1 0"), QStringLiteral("Old B updated 2 0"),
                   QStringLiteral("Old C interrupted 2 0"), QStringLiteral("Old D not-reached 2 0"),
                   QStringLiteral("New updated 3 2")}));
  // The last part is 1 where the run has no id. Bench and id stay NULL for the migrated runs,
  // because the old file did not hold them; the new run has both.
  EXPECT_EQ(rows(path(), QStringLiteral("SELECT state || ' ' || IFNULL(bench, 'NULL') || ' ' ||"
                                        " (uuid IS NULL) FROM runs ORDER BY id")),
            (QStringList{
                QStringLiteral("completed NULL 1"), QStringLiteral("interrupted NULL 1"),
                QStringLiteral("completed ") + StoreAddress::benchName() + QStringLiteral(" 0")}));
  EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

// Root may write anywhere; for the read-only folder the test gives up that power on its own
// thread (file-permission checks use the calling thread's capabilities, and a thread started
// meanwhile inherits them) while it runs.
class WithoutPermissionOverride {
 public:
  // Does nothing for an ordinary user, whom the folder's permissions stop anyway. The header's
  // process id stays 0, which means the calling thread. If a call fails, m_changed stays false and
  // the powers are left as they were.
  WithoutPermissionOverride() {
    if (::geteuid() != 0) return;
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
    // This version of the interface spreads the capabilities over two 32-bit words, and both must
    // be handed back. The three to drop have numbers below 32, so they are bits of the first word.
    // Only the effective set is reduced: they remain permitted, which is what lets the destructor
    // take them up again.
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    reduced[0].effective &=
        ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH) | (1U << CAP_FOWNER));
    m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
  }
  ~WithoutPermissionOverride() {
    // Restores the saved sets only after a successful change; otherwise m_saved may still be all
    // zeros, and setting that would take every capability away.
    if (m_changed) ::syscall(SYS_capset, &m_header, m_saved);
  }

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_changed = false;
};

// A database that cannot be used is said once, in plain words naming the file and where the rows
// wait, and no run is stopped by it.
TEST_F(History, UnusableDatabasesAreReportedOnceInPlainWords) {
  const QString corrupt = dir.filePath(QStringLiteral("corrupt.sqlite"));
  {
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Without SQLite's header at its start, the file is refused as not being a database.
    file.write(QByteArray(4096, 'x'));
  }
  // An ordinary file where one of the cases below needs a folder, so that neither the folders
  // under it nor the database can be created.
  QFile parent(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
  const QString newer = dir.filePath(QStringLiteral("newer.sqlite"));
  // Setting the version is enough to create the file. 99 lies above the schema this program knows,
  // and the last check of the test makes sure that it was left alone.
  withConnection(
      newer, [](QSqlDatabase& db) { QSqlQuery(QStringLiteral("PRAGMA user_version = 99"), db); });
  const QString readOnly = dir.filePath(QStringLiteral("readonly"));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // The folder can still be entered and listed, but no file can be created in it.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

  const struct {
    QString path;
    const char* words;
  } cases[] = {
      {corrupt, "the file is damaged or is not an update history"},
      {dir.filePath(QStringLiteral("file/zorvaflash/history.sqlite")), "cannot be created"},
      {newer, "it was written by a newer version of this program"},
      {readOnly + QStringLiteral("/history.sqlite"), "the file cannot be opened"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    reports.clear();
    // A journal folder for each case, so that the number of waiting files counts this case's two
    // runs and no others.
    const QString waiting = journal() + QStringLiteral("/%1").arg(index++);
    // Must stand before the history: threads started after it inherit the reduced powers, and
    // since locals are destroyed in reverse order, the history is gone before the powers come
    // back.
    WithoutPermissionOverride guard;
    JournalledHistory history(StoreAddress::parse(c.path), waiting);
    listen(history);
    // The second run fails for the same reason as the first and must not lead to a second report.
    for (int run = 0; run < 2; ++run) {
      history.beginRun(kTime.addSecs(run), QStringLiteral("/f"),
                       {device("A", "1", DeviceOutcome::Pending)});
      history.updateDevice(0, device("A", "1", DeviceOutcome::Programming));
      history.endRun({device("A", "1", DeviceOutcome::Updated)});
    }
    ASSERT_TRUE(waitFor([&] { return !reports.isEmpty(); }));
    QCoreApplication::processEvents();  // a second report would be queued by now
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().startsWith(u"The update history cannot be written to " + c.path))
        << reports.first().toStdString();
    EXPECT_TRUE(reports.first().contains(QString::fromUtf8(c.words)))
        << reports.first().toStdString();
    // Nothing is lost: both runs wait in the journal, which the report names.
    EXPECT_TRUE(reports.first().contains(waiting));
    // With no time to wait, this simply asks whether everything has reached the database, and it
    // has not.
    EXPECT_FALSE(history.waitUntilWritten(0ms));
    // The journal keeps one file for each run. The check after this takes both paths out of the
    // report first, because the database's own file name contains "sql".
    EXPECT_EQ(RunJournal::files(waiting).size(), 2);
    // No words of the database's own.
    EXPECT_FALSE(QString(reports.first())
                     .remove(c.path)
                     .remove(waiting)
                     .contains(u"sql", Qt::CaseInsensitive));
  }
  QFile::setPermissions(readOnly,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(QFile::exists(readOnly + QStringLiteral("/history.sqlite")));
  EXPECT_EQ(userVersion(newer), 99);
}

// Another program holding the database keeps no caller waiting: the writes wait in their order
// and are written once it lets go, also while the history is being destroyed, as at an orderly
// exit; one that never lets go costs the exit a bounded wait, and its writes wait in the journal
// for the next start, which also settles the runs that never ended.
TEST_F(History, ABusyDatabaseIsWrittenWhenFreeWithoutKeepingTheCallerWaiting) {
  {
    JournalledHistory history(StoreAddress::parse(path()), journal());
    history.beginRun(kTime, QStringLiteral("/f"), {});
    ASSERT_TRUE(history.waitUntilWritten(10s));  // the file and its tables exist
  }
  {
    SqliteHolder other(path());
    ASSERT_TRUE(other.held());
    JournalledHistory history(StoreAddress::parse(path()), journal());
    listen(history);
    history.beginRun(kTime, QStringLiteral("/f"), {device("A", "1", DeviceOutcome::Pending)});
    history.endRun({device("A", "1", DeviceOutcome::Updated)});
    // Still waiting its turn after it has tried twice.
    ASSERT_TRUE(waitFor([&] { return history.failedTries() >= 2; }));
    EXPECT_FALSE(history.waitUntilWritten(0ms));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty());
    other.release();
    ASSERT_TRUE(history.waitUntilWritten(10s));
  }
  {
    std::optional<SqliteHolder> other(std::in_place, path());
    std::thread letGo;
    std::mutex mutex;
    std::condition_variable changed;
    bool leaving = false;
    {
      JournalledHistory history(StoreAddress::parse(path()), journal());
      history.beginRun(kTime, QStringLiteral("/f"), {device("B", "2", DeviceOutcome::Pending)});
      ASSERT_TRUE(waitFor([&] { return history.failedTries() >= 1; }));
      // Let go while the history is being destroyed.
      letGo = std::thread([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return leaving; });
        other->release();
      });
      {
        std::lock_guard lock(mutex);
        leaving = true;
      }
      changed.notify_all();
    }
    letGo.join();
  }
  {
    SqliteHolder other(path());
    CapturedMessages warnings(historyWarnings);
    {
      JournalledHistory history(StoreAddress::parse(path()), journal());
      history.beginRun(kTime, QStringLiteral("/f"), {device("C", "3", DeviceOutcome::Pending)});
    }  // left after JournalledHistory::kDrainTime
    // Said once, naming where the rows wait and who sends them.
    ASSERT_EQ(warnings.lines.size(), 1) << warnings.lines.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.lines.first().contains(journal()));
    EXPECT_TRUE(warnings.lines.first().contains(u"the next start"));
  }
  EXPECT_EQ(column(path(), QStringLiteral("device || ' ' || outcome")),
            (QStringList{QStringLiteral("A updated"), QStringLiteral("B pending")}));
  // The first run and B's never ended; C's never reached the store.
  EXPECT_EQ(RunJournal::files(journal()).size(), 3);
  {
    FakeRunLock lock;
    JournalledHistory next(StoreAddress::parse(path()), journal());
    next.startUp(lock);
    ASSERT_TRUE(next.waitUntilWritten(10s));
  }
  EXPECT_EQ(column(path(), QStringLiteral("device || ' ' || outcome")),
            (QStringList{QStringLiteral("A updated"), QStringLiteral("B not-reached"),
                         QStringLiteral("C not-reached")}));
  EXPECT_TRUE(RunJournal::files(journal()).isEmpty());
}

// Two rules work one after the other. A field starting with =, +, -, @, a tab or a carriage return
// gets an apostrophe in front unless it is a plain number, so -1.5 stays and -1+2 changes. Then a
// field with a comma, a quote, a line break or a space at either end is put in quotes and its own
// quotes are doubled. The HYPERLINK case goes through both.
TEST(HistoryTable, CsvDefusesFormulasAndQuotesWhatWouldBreakAField) {
  const struct {
    const char* field;
    const char* written;
  } cases[] = {
      {"Plain", "Plain"},
      {"", ""},
      {"caf\u00e9", "caf\u00e9"},
      {"Comma, inside", "\"Comma, inside\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {" padded ", "\" padded \""},
      // Read as formulas by spreadsheets unless defused; plain numbers are left as they are.
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"=1+1", "'=1+1"},
      {"+491701234", "+491701234"},
      {"-1", "-1"},
      {"-1.5", "-1.5"},
      {"-1+2", "'-1+2"},
      {"-", "'-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"a,b\")", "\"'=HYPERLINK(\"\"a,b\"\")\""},
      {"1-2", "1-2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(csvLine({QString::fromUtf8(c.field), QStringLiteral("x")}),
              QString::fromUtf8(c.written) + QStringLiteral(",x\r\n"))
        << c.field;
  // A line without fields is still a line and consists of its ending alone.
  EXPECT_EQ(csvLine({}), QStringLiteral("\r\n"));
}

// The table for people over a real history: words and local times, the filter and the sort
// done by SQLite with the user's text as a value, and CSV of what it shows.
TEST_F(History, TheTableFiltersSortsAndExportsInSql) {
  JournalledHistory history(StoreAddress::parse(path()), journal());
  DeviceResult here = device("Vandrel USB-CAN Compact", "104217", DeviceOutcome::Updated);
  here.tag = QStringLiteral("currentdir");
  history.beginRun(kTime, QStringLiteral("/bench"), {});
  history.endRun({device("Vandrel Marvo", "310552", DeviceOutcome::Updated),
                  device("Vandrel Marvo II", "312907", DeviceOutcome::ProgrammingFailed)});
  history.beginRun(kTime.addSecs(60), QStringLiteral("/bench"), {});
  history.endRun({here, device("100% sure_", "-1", DeviceOutcome::NoPackage)});
  ASSERT_TRUE(history.waitUntilWritten(10s));

  HistoryModel model;
  ASSERT_EQ(loaded(model, [&] { model.setStore(StoreAddress::parse(path())); }), QString());
  // Newest first.
  EXPECT_EQ(shown(model, HistoryModel::Device),
            (QStringList{QStringLiteral("100% sure_"), QStringLiteral("Vandrel USB-CAN Compact"),
                         QStringLiteral("Vandrel Marvo II"), QStringLiteral("Vandrel Marvo")}));
  EXPECT_EQ(shown(model, HistoryModel::Package).mid(1, 2),
            (QStringList{QStringLiteral("(working folder)"), QStringLiteral("marvo")}));
  EXPECT_EQ(shown(model, HistoryModel::Outcome).mid(2, 1),
            QStringList{QStringLiteral("programming failed (code 3)")});
  EXPECT_EQ(shown(model, HistoryModel::Time).last(),
            QLocale().toString(kTime.toLocalTime(), QLocale::ShortFormat));
  EXPECT_EQ(model.headerData(HistoryModel::Time, Qt::Horizontal).toString(),
            QStringLiteral("Time"));

  const struct {
    const char* filter;
    QStringList devices;
  } filters[] = {
      {"MARVO", {QStringLiteral("Vandrel Marvo II"), QStringLiteral("Vandrel Marvo")}},
      {"3105", {QStringLiteral("Vandrel Marvo")}},  // the serial
      {"bench", {}},                                // the folder does not count
      {"%", {QStringLiteral("100% sure_")}},        // wildcards are taken literally
      {"_", {QStringLiteral("100% sure_")}},
      {"x' OR 'a'='a", {}},
      {"  ",
       {QStringLiteral("100% sure_"), QStringLiteral("Vandrel USB-CAN Compact"),
        QStringLiteral("Vandrel Marvo II"), QStringLiteral("Vandrel Marvo")}},
  };
  for (const auto& f : filters) {
    EXPECT_EQ(loaded(model, [&] { model.setNameOrSerial(QString::fromUtf8(f.filter)); }),
              QString());
    EXPECT_EQ(shown(model, HistoryModel::Device), f.devices) << f.filter;
  }

  ASSERT_EQ(loaded(model, [&] { model.sort(HistoryModel::Serial, Qt::AscendingOrder); }),
            QString());
  EXPECT_EQ(shown(model, HistoryModel::Serial),
            (QStringList{QStringLiteral("-1"), QStringLiteral("104217"), QStringLiteral("310552"),
                         QStringLiteral("312907")}));
  ASSERT_EQ(loaded(model, [&] { model.setNameOrSerial(QStringLiteral("1")); }), QString());
  EXPECT_EQ(exported(model, {HistoryModel::Serial, HistoryModel::Outcome}),
            QStringLiteral("Serial,Outcome\r\n"
                           "-1,no package for it in this folder\r\n"
                           "104217,updated\r\n"
                           "310552,updated\r\n"
                           "312907,programming failed (code 3)\r\n"));
  // An export whose context is gone before its rows arrive answers nothing; the reads are
  // answered in order, so the refresh after it shows that its answer has come and gone.
  bool answered = false;
  auto context = std::make_unique<QObject>();
  model.exportCsv({}, context.get(), [&](const QString&, const QString&) { answered = true; });
  context.reset();
  ASSERT_EQ(loaded(model, [&] { model.refresh(); }), QString());
  EXPECT_FALSE(answered);
}

// Keystrokes faster than the reads: only the last filter's rows are shown, a page at a time as
// the view asks for more.
TEST_F(History, TheTableShowsTheLastFilterAndFetchesPagesAsAsked) {
  JournalledHistory history(StoreAddress::parse(path()), journal());
  QList<DeviceResult> many;
  // Ten rows more than a page, with serials counting up from 100000. The temporary byte array
  // lives until the end of the statement, and device() copies the text before that.
  for (int i = 0; i < HistoryModel::kPageSize + 10; ++i)
    many << device("Vandrel Marvo", QByteArray::number(100000 + i).constData(),
                   DeviceOutcome::Updated);
  history.beginRun(kTime, QStringLiteral("/bench"), {});
  history.endRun(many);
  ASSERT_TRUE(history.waitUntilWritten(10s));

  HistoryModel model;
  ASSERT_EQ(loaded(model, [&] { model.setStore(StoreAddress::parse(path())); }), QString());
  EXPECT_EQ(model.rowCount(), HistoryModel::kPageSize);
  // The first read stops at one page although more rows match. The second brings the last ten,
  // after which the model must know that there is nothing left to ask for.
  ASSERT_TRUE(model.canFetchMore({}));
  ASSERT_EQ(loaded(model, [&] { model.fetchMore({}); }), QString());
  EXPECT_EQ(model.rowCount(), HistoryModel::kPageSize + 10);
  EXPECT_FALSE(model.canFetchMore({}));

  ASSERT_EQ(loaded(model,
                   [&] {
                     // The six filters are set without a return to the event loop, so the earlier
                     // reads are out of date before they can be shown. Each shorter text also
                     // matches neighbours of 100025, so a late answer to one of them would show as
                     // extra rows.
                     for (const char* typed : {"1", "10", "100", "1000", "10002", "100025"})
                       model.setNameOrSerial(QString::fromLatin1(typed));
                   }),
            QString());
  EXPECT_EQ(shown(model, HistoryModel::Serial), QStringList{QStringLiteral("100025")});
}

}  // namespace
