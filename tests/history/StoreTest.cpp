// Both stores from one table of cases, the PostgreSQL one on a server of the suite's own: a replay
// never duplicates or turns a row back; an outage or another program holding the store loses
// nothing; several writer processes at once leave every row once, the server restarted among
// them; a writer killed at each step leaves its run for the next start to settle; and the command
// line reads what they wrote.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "BothStores.h"
#include "CapturedMessages.h"
#include "PostgresServer.h"
#include "history/HistoryStore.h"
#include "history/JournalledHistory.h"
#include "history/RunJournal.h"
#include "history/SqliteHolder.h"
#include "history/sql/PostgresStore.h"
#include "mocks/FakeRunServices.h"
#include "mocks/WaitFor.h"

namespace store_test {

using namespace std::chrono_literals;

// Builds one device's entry as the journal's records carry it. The device index is 0 in each
// entry, so a row's place in its run comes from the array order or the record's own position, not
// from here. The library code and the firmware after are explicit JSON nulls.
QJsonObject stored(const char* serial, const char* outcome) {
  return {{QStringLiteral("device"), QStringLiteral("Vandrel Marvo")},
          {QStringLiteral("serial"), QString::fromLatin1(serial)},
          {QStringLiteral("device_index"), 0},
          {QStringLiteral("driver"), QStringLiteral("tolmu")},
          {QStringLiteral("firmware_before"), QStringLiteral("1.8.40")},
          {QStringLiteral("package"), QStringLiteral("marvo")},
          {QStringLiteral("outcome"), QString::fromLatin1(outcome)},
          {QStringLiteral("library_code"), QJsonValue()},
          {QStringLiteral("firmware_after"), QJsonValue()}};
}

// Runs each TEST_P below once per backend; GetParam().postgres tells the two apart where a step
// differs. The temporary directory, the store's address and the server come from the base class.
// The tests check the store through a plain SQL connection of their own, so that what the history
// wrote is not read back through the history's own code.
class Stores : public BothStores {
 protected:
  StoreAddress store() const { return StoreAddress::parse(address); }
  // One journal directory per bench name, so that two benches in one test never find each other's
  // runs. A test that starts a second history on the same bench gets the same directory, which is
  // how a restart of the program is played.
  QString journal(const QString& bench = QStringLiteral("bench")) const {
    return dir.filePath(QStringLiteral("journal-") + bench);
  }
  // One text per row of `sql`, NULL shown as "NULL".
  QStringList rows(const QString& sql) const {
    // The result holds the first column only, which is why the tests join several columns with ||
    // into one text.
    QStringList values;
    const QString name = QStringLiteral("store-test");
    {
      // The handle and the query live in this inner block because Qt wants no user of a connection
      // left when removeDatabase is called; otherwise it warns that the connection is still in
      // use.
      QSqlDatabase db = QSqlDatabase::addDatabase(
          GetParam().postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
      if (GetParam().postgres)
        PostgresStore::configureFor(db, store());
      else
        db.setDatabaseName(address);
      db.open();
      // This constructor runs the statement at once, so the function also serves for statements
      // that return no rows, such as the constraint added further down.
      QSqlQuery query(sql, db);
      while (query.next())
        values << (query.isNull(0) ? QStringLiteral("NULL") : query.value(0).toString());
      // An SQL error becomes one more text in the list, so a failed statement breaks the caller's
      // comparison and shows its reason, instead of passing for an empty result.
      if (query.lastError().isValid()) values << query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
  }
  // Gives 0 when there is no row, and also when the only text is an error message, since neither
  // reads as a number. The wait in the test of several writers leans on this: it polls before the
  // writers have made the tables.
  int count(const QString& sql) const { return rows(sql).value(0).toInt(); }
  // A process writing `runs` runs of `devices` devices as bench `bench`, stopping at `step`.
  std::unique_ptr<QProcess> writer(const QString& bench, int runs, int devices,
                                   const QString& step = {}) const {
    // Returns as soon as the process is started, so several writers can run side by side; the
    // caller waits for the end. Only stderr is passed on to the test's own, because killWriterAt
    // has to read stdout.
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{address, journal(bench), bench, QString::number(runs),
                          QString::number(devices)};
    // The step is left out rather than passed as an empty argument, so a writer without one gets
    // five arguments and runs to its end.
    if (!step.isEmpty()) arguments << step;
    process->start(QStringLiteral(ZORVAFLASH_HISTORY_WRITER), arguments);
    return process;
  }

  // A writer as above, killed once it has paused at `step`; false when it never paused there.
  bool killWriterAt(const QString& bench, int runs, int devices, const QString& step) const {
    // The writer says "paused" on stdout when it reaches the step. Killing it only after that word
    // makes the point of death the same on every run, whatever the speed of the machine.
    std::unique_ptr<QProcess> process = writer(bench, runs, devices, step);
    const bool paused = waitFor(
        [&] {
          // Waiting for output in short slices lets QProcess fetch what has arrived. The text is
          // peeked at and not read, so it is still complete at the next look if only part of the
          // word has come.
          process->waitForReadyRead(50);
          return process->peek(64).startsWith("paused");
        },
        60s);
    process->kill();
    // The wait comes first in the expression, so the process is reaped even when it never paused.
    // Once it returns true, the dead writer no longer holds the journal or the store.
    return process->waitForFinished(30000) && paused;
  }
};

// Records go straight to the store here, without a journal, so the test decides which ones come
// twice. Applied afresh, the repeated begin would put both devices back to "pending"; the rows
// must still read "updated" and "no-package" afterwards.
TEST_P(Stores, AReplayNeverDuplicatesNorTurnsARowBack) {
  std::unique_ptr<HistoryStore> history = HistoryStore::create(store());
  const QString run = QStringLiteral("6c1f0c52-8a7e-4f0e-9d51-0d2a3b8c4e11");
  const QJsonObject begin{
      {QStringLiteral("seq"), 1},
      {QStringLiteral("kind"), QStringLiteral("begin")},
      {QStringLiteral("run"), run},
      {QStringLiteral("started"), QStringLiteral("2026-03-01T09:30:00Z")},
      {QStringLiteral("folder"), QStringLiteral("/firmware")},
      {QStringLiteral("bench"), QStringLiteral("line-2")},
      {QStringLiteral("devices"), QJsonArray{stored("1", "pending"), stored("2", "pending")}}};
  const QJsonObject programming{{QStringLiteral("seq"), 2},
                                {QStringLiteral("kind"), QStringLiteral("device")},
                                {QStringLiteral("position"), 0},
                                {QStringLiteral("device"), stored("1", "programming")}};
  // The second device gets its outcome from this record alone: it goes from "pending" to
  // "no-package" without a device record of its own.
  const QJsonObject end{
      {QStringLiteral("seq"), 3},
      {QStringLiteral("kind"), QStringLiteral("end")},
      {QStringLiteral("ended"), QStringLiteral("2026-03-01T09:31:00Z")},
      {QStringLiteral("devices"), QJsonArray{stored("1", "updated"), stored("2", "no-package")}}};

  // Comparing the reason with an empty text, rather than the kind of result, makes a failure print
  // what the store objected to.
  ASSERT_EQ(history->apply(run, {begin, programming}).why, QString());
  ASSERT_EQ(history->apply(run, {end}).why, QString());
  // Everything again, and the start alone: as after a crash between applying and forgetting.
  ASSERT_EQ(history->apply(run, {begin, programming, end}).why, QString());
  ASSERT_EQ(history->apply(run, {begin}).why, QString());
  // Closes the store's own connection before the rows are read through another one.
  history.reset();

  EXPECT_EQ(rows(QStringLiteral("SELECT serial || ' ' || outcome FROM updates ORDER BY position")),
            (QStringList{QStringLiteral("1 updated"), QStringLiteral("2 no-package")}));
  EXPECT_EQ(rows(QStringLiteral("SELECT bench || ' ' || state || ' ' || ended FROM runs")),
            QStringList{QStringLiteral("line-2 completed 2026-03-01T09:31:00Z")});
}

// Every field of a device's record reaches the store as the run gave it, through the journal.
TEST_P(Stores, EveryFieldOfTheRecordIsStored) {
  // Each field gets a value of its own, so that two columns swapped on the way would show in the
  // comparison.
  DeviceResult device;
  device.name = QStringLiteral("Vandrel Marvo");
  device.serial = QStringLiteral("310552");
  device.driverName = QStringLiteral("tolmu");
  device.deviceIndex = 2;
  device.firmwareBefore = QStringLiteral("1.8.40");
  device.tag = QStringLiteral("marvo");
  device.outcome = DeviceOutcome::ProgrammingFailed;
  device.libraryCode = 7;
  // The odd milliseconds show whether fractions of a second survive: 09:30:00.125 plus 2375 ms is
  // 09:30:02.500, and the duration column must hold the same 2375.
  device.started = QDateTime(QDate(2027, 1, 4), QTime(9, 30, 0, 125), Qt::UTC);
  device.ended = device.started.addMSecs(2375);
  device.errorText = QStringLiteral("Writing block 3 of 16...\nError: no answer");
  device.packageIni = QStringLiteral("marvo/dunroflash.ini");
  // 64 characters is the length of a SHA-256 digest in hex. The two digests are filled with
  // different letters so that one cannot stand in for the other.
  device.packageDigest = QString(64, u'a');
  device.releaseListDigest = QString(64, u'b');
  // The application version belongs to the whole process, so the old one is kept and put back at
  // the end for the tests that follow. The new one has to be set before the run begins, since the
  // run's row is expected to carry it.
  const QString version = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
  QString runId;
  {
    JournalledHistory history(store(), journal());
    EXPECT_EQ(history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {device}),
              QString());
    // Taken while the history lives, to be compared later with the uuid in the store.
    runId = history.runId();
    history.endRun({device});
    ASSERT_TRUE(history.waitUntilWritten(30s));
  }
  // In SQL, joining with || gives NULL as soon as one part is NULL. A single field that was not
  // stored therefore turns the whole text into "NULL" and fails the comparison.
  EXPECT_EQ(rows(QStringLiteral(
                "SELECT outcome || '|' || library_code || '|' || device_started || '|' ||"
                " device_ended || '|' || duration_ms || '|' || error_text || '|' || package_ini"
                " || '|' || package_sha256 || '|' || release_list_sha256 FROM updates")),
            QStringList{QStringLiteral("programming-failed|7|2027-01-04T09:30:00.125Z|"
                                       "2027-01-04T09:30:02.500Z|2375|Writing block 3 of 16...\n"
                                       "Error: no answer|marvo/dunroflash.ini|") +
                        QString(64, u'a') + u'|' + QString(64, u'b')});
  EXPECT_EQ(rows(QStringLiteral("SELECT uuid || ' ' || program_version FROM runs")),
            QStringList{runId + QStringLiteral(" 9.8.7")});
  QCoreApplication::setApplicationVersion(version);
}

// A journal that reuses the id of a run the store holds as finished, with higher seqs, changes
// nothing of it; within a live run a device's final outcome is never turned back.
TEST_P(Stores, AJournalOnlyMovesARunForward) {
  std::unique_ptr<HistoryStore> history = HistoryStore::create(store());
  const QString run = QStringLiteral("0b8e3d4a-5f61-4c2e-9a77-3c1d2e4f5a60");
  // The serial is a parameter so that the second begin, with seq 10, can name another device than
  // the first did.
  auto begin = [&](int seq, const char* serial) {
    return QJsonObject{{QStringLiteral("seq"), seq},
                       {QStringLiteral("kind"), QStringLiteral("begin")},
                       {QStringLiteral("run"), run},
                       {QStringLiteral("started"), QStringLiteral("2026-03-01T09:30:00Z")},
                       {QStringLiteral("folder"), QStringLiteral("/f")},
                       {QStringLiteral("bench"), QStringLiteral("b")},
                       {QStringLiteral("devices"), QJsonArray{stored(serial, "pending")}}};
  };
  auto device = [](int seq, int position, const char* outcome) {
    return QJsonObject{{QStringLiteral("seq"), seq},
                       {QStringLiteral("kind"), QStringLiteral("device")},
                       {QStringLiteral("position"), position},
                       {QStringLiteral("device"), stored("1", outcome)}};
  };
  ASSERT_EQ(history->apply(run, {begin(1, "1"), device(2, 0, "programming")}).why, QString());
  ASSERT_EQ(history->apply(run, {device(3, 0, "programmed")}).why, QString());
  // This record has a higher seq than the last one, so its number alone would let it through. What
  // holds it back is the outcome: "programmed" is final and "programming" would be a step back.
  ASSERT_EQ(history->apply(run, {device(4, 0, "programming")}).why, QString());
  EXPECT_EQ(rows(QStringLiteral("SELECT outcome FROM updates")),
            QStringList{QStringLiteral("programmed")});
  // The end may still change a final outcome forward: the device goes from "programmed" to
  // "updated", and its row takes seq 5.
  ASSERT_EQ(history
                ->apply(run, {QJsonObject{
                                 {QStringLiteral("seq"), 5},
                                 {QStringLiteral("kind"), QStringLiteral("end")},
                                 {QStringLiteral("ended"), QStringLiteral("2026-03-01T09:31:00Z")},
                                 {QStringLiteral("devices"), QJsonArray{stored("1", "updated")}}}})
                .why,
            QString());
  // The same id again, later records of another run: a new device, a failure, an interruption.
  ASSERT_EQ(history
                ->apply(run, {begin(10, "9"), device(11, 0, "programming-failed"),
                              device(12, 1, "programming"),
                              QJsonObject{{QStringLiteral("seq"), 13},
                                          {QStringLiteral("kind"), QStringLiteral("interrupted")}}})
                .why,
            QString());
  history.reset();
  // The seq column shows that the later records did not touch the row: it is still 5, not 10 or
  // 11. The single line also shows that seq 12 added no device at position 1.
  EXPECT_EQ(rows(QStringLiteral("SELECT serial || ' ' || outcome || ' ' || seq FROM updates")),
            QStringList{QStringLiteral("1 updated 5")});
  // The "interrupted" record with seq 13 must not reopen or relabel a run that has ended.
  EXPECT_EQ(rows(QStringLiteral("SELECT state FROM runs")),
            QStringList{QStringLiteral("completed")});
}

// A run the store refuses (a constraint of the line's own) is set aside with the store's reason,
// said once, kept in the journal for later starts; the runs after it arrive.
TEST_P(Stores, ARefusedRunIsSetAsideAndHoldsBackNoOther) {
  {
    JournalledHistory history(store(), journal());
    // A run without devices puts nothing into the table of updates, so the lists of serials
    // further down hold only what the test names.
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {});
    history.endRun({});
    ASSERT_TRUE(history.waitUntilWritten(30s));  // the tables exist
  }
  // Both forms bring the word "no_bad" into the store's error: PostgreSQL names the violated
  // constraint, and the trigger raises a text that begins with it. The reports are searched for
  // that word below.
  const QString constraint =
      GetParam().postgres
          ? QStringLiteral("ALTER TABLE updates ADD CONSTRAINT no_bad CHECK (serial <> 'bad')")
          : QStringLiteral(
                "CREATE TRIGGER no_bad BEFORE INSERT ON updates WHEN NEW.serial = 'bad'"
                " BEGIN SELECT RAISE(ABORT, 'no_bad: this serial is refused'); END");
  // An empty list means that the statement ran, since rows() would otherwise return the error as a
  // text.
  EXPECT_EQ(rows(constraint), QStringList{});
  // Four runs left in the journal by a program whose store was out of reach.
  {
    // The regular file "none" stands where the address needs a directory, so the database cannot
    // be created beneath it and the runs stay in the journal.
    JournalledHistory offline(StoreAddress::parse(dir.filePath(QStringLiteral("none/x/h.sqlite"))),
                              journal());
    QFile blocker(dir.filePath(QStringLiteral("none")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The refused run comes second, so two good runs lie behind it in the journal. If a refusal
    // stopped the sending, "good-2" and "good-3" would be missing from the store.
    for (const char* serial : {"good-1", "bad", "good-2", "good-3"}) {
      DeviceResult device;
      device.name = QStringLiteral("Vandrel Marvo");
      device.serial = QString::fromLatin1(serial);
      device.driverName = QStringLiteral("tolmu");
      offline.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {device});
      device.outcome = DeviceOutcome::Updated;
      offline.endRun({device});
    }
  }
  ASSERT_EQ(RunJournal::files(journal()).size(), 4);
  const CapturedMessages driver(driverMessages);
  // The first start finds four runs and sends three; the second finds only the refused one. Both
  // must give the same report and the same rows, which shows that the refusal is said again at a
  // later start and that no good run is written twice.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    QStringList said;
    FakeRunLock lock;
    {
      JournalledHistory next(store(), journal());
      next.setUnavailableReport([&](const QString& why) { said << why; });
      next.startUp(lock);
      // Succeeds although the refused run is still in the journal: a run that was set aside does
      // not count as waiting.
      ASSERT_TRUE(next.waitUntilWritten(30s));
      ASSERT_TRUE(waitFor([&] { return !said.isEmpty(); }));
      // Handles the events still queued, so that a second report would be in the list before its
      // size is checked.
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(u"no_bad")) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(journal())) << said.first().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT serial FROM updates ORDER BY serial")),
              (QStringList{QStringLiteral("good-1"), QStringLiteral("good-2"),
                           QStringLiteral("good-3")}));
    EXPECT_EQ(RunJournal::files(journal()).size(), 1);
  }
  // A run refused while it goes on, alone in its transaction, holds back no later run either.
  QStringList said;
  {
    // A journal of its own keeps the refused run of the first part out of this one, so the report
    // can only come from the run recorded here.
    JournalledHistory live(store(), journal(QStringLiteral("live")));
    live.setUnavailableReport([&](const QString& why) { said << why; });
    for (const char* serial : {"bad", "good-4"}) {
      DeviceResult device;
      device.name = QStringLiteral("Vandrel Marvo");
      device.serial = QString::fromLatin1(serial);
      device.driverName = QStringLiteral("tolmu");
      live.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {device});
      // Waiting between begin and end makes the store see the begin on its own. Without this, both
      // records could reach it together, and a refusal in the middle of a run would not be tested.
      ASSERT_TRUE(live.waitUntilWritten(30s));
      device.outcome = DeviceOutcome::Updated;
      live.endRun({device});
      ASSERT_TRUE(live.waitUntilWritten(30s));
    }
    ASSERT_TRUE(waitFor([&] { return !said.isEmpty(); }));
  }
  EXPECT_TRUE(said.first().contains(u"no_bad")) << said.join(u'\n').toStdString();
  // The run was ended as Updated, but without a firmware version read afterwards, and the store is
  // expected to show it as "programmed".
  EXPECT_EQ(rows(QStringLiteral("SELECT serial || ' ' || outcome FROM updates WHERE serial"
                                " = 'good-4'")),
            QStringList{QStringLiteral("good-4 programmed")});
  // The refusals must be told in the history's reports only; nothing from the database drivers may
  // have been logged since the capture began.
  EXPECT_EQ(driver.lines, QStringList{});
}

// A bench PC re-imaged mid-run leaves its run "started" on the store with no journal behind it:
// the next run's start on that computer settles it there, but never the run of another computer
// given the same bench name, which is warned about.
TEST_P(Stores, ALostJournalIsSettledOnTheStoreForThisMachineOnly) {
  const QString bench = QStringLiteral("station-3");
  // Leaves two runs open under one bench name that differ in the machine. The serial is the
  // machine's name, and no end is recorded, so both stay "started" with a device still
  // "programming".
  for (const char* machine : {"machine-one", "machine-two"}) {
    JournalledHistory lost(store(), journal(QString::fromLatin1(machine)), bench,
                           QString::fromLatin1(machine));
    DeviceResult device;
    device.name = QStringLiteral("Vandrel Marvo");
    device.serial = QString::fromLatin1(machine);
    device.driverName = QStringLiteral("tolmu");
    // The start lies a minute back, so these runs are clearly older than the history that is to
    // settle them.
    lost.beginRun(QDateTime::currentDateTimeUtc().addSecs(-60), QStringLiteral("/f"), {device});
    device.outcome = DeviceOutcome::Programming;
    lost.updateDevice(0, device);
    ASSERT_TRUE(lost.waitUntilWritten(30s));
    // Removed only after the records have reached the store; earlier, the run would be lost on
    // both sides and there would be nothing to settle.
    ASSERT_TRUE(QDir(journal(QString::fromLatin1(machine))).removeRecursively());
  }
  QStringList said;
  QList<int> marked;
  {
    // The same bench, machine and journal directory as the first run, but the directory's content
    // is gone. Only the store can tell this history that a run was left open.
    JournalledHistory next(store(), journal(QStringLiteral("machine-one")), bench,
                           QStringLiteral("machine-one"));
    // Set before the marking is asked for, so that the warning about the other computer cannot be
    // missed.
    next.setUnavailableReport([&](const QString& why) { said << why; });
    next.markInterruptedRuns([&](int runs) { marked << runs; });
    ASSERT_TRUE(next.waitUntilWritten(30s));
    // Two separate callbacks are awaited: the number of runs that were marked and the warning
    // about the run that was not.
    ASSERT_TRUE(waitFor([&] { return !marked.isEmpty() && !said.isEmpty(); }));
  }
  EXPECT_EQ(marked, QList<int>{1});
  // The settled run changes in both tables, the run's state and its device's outcome. The other
  // machine's run keeps both values, as it may still be going on.
  EXPECT_EQ(rows(QStringLiteral("SELECT machine || ' ' || r.state || ' ' || u.outcome"
                                " FROM runs r JOIN updates u ON u.run = r.id ORDER BY machine")),
            (QStringList{QStringLiteral("machine-one interrupted interrupted"),
                         QStringLiteral("machine-two started programming")}));
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said.first().contains(u"Another computer")) << said.first().toStdString();
  EXPECT_TRUE(said.first().contains(bench)) << said.first().toStdString();
}

// Each outage of the server is said once as it begins and once as it ends, with the count of
// the updates it held back; a second outage is said again.
TEST_P(Stores, EachOutageIsSaidOnceAsItBeginsAndAsItEnds) {
  if (!GetParam().postgres) GTEST_SKIP() << "a file is not down and back by itself";
  QStringList said;
  JournalledHistory history(store(), journal());
  history.setUnavailableReport([&](const QString& why) { said << why; });
  auto record = [&] {
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {});
    history.endRun({});
  };
  record();
  ASSERT_TRUE(history.waitUntilWritten(30s));
  // Counts the reports that contain the given words; inside this test it hides the fixture's
  // function of the same name, which reads the store.
  auto count = [&](const char16_t* words) {
    return std::count_if(said.begin(), said.end(),
                         [&](const QString& s) { return s.contains(QStringView(words)); });
  };
  for (int outage = 1; outage <= 2; ++outage) {
    SCOPED_TRACE(outage);
    ASSERT_TRUE(server->stop()) << server->problem().toStdString();
    record();
    // The number of outages so far is also the expected number of such reports: one more per
    // round, none extra.
    ASSERT_TRUE(waitFor([&] { return count(u"cannot be written") == outage; }, 30s));
    // Read before the second run is recorded, so that a higher number later proves a new attempt
    // while the server is down, and the silence about it means something.
    const quint64 tried = history.failedTries();
    record();
    // Tried again while down: said no more.
    ASSERT_TRUE(waitFor([&] { return history.failedTries() > tried; }, 30s));
    ASSERT_TRUE(server->start()) << server->problem().toStdString();
    ASSERT_TRUE(history.waitUntilWritten(60s));
    ASSERT_TRUE(waitFor([&] { return count(u"reached again") == outage; }, 30s));
    // Two runs were recorded in this outage, one before the report and one after it. The count is
    // of runs, not devices: these have no devices at all.
    EXPECT_TRUE(said.last().endsWith(u"2 waiting update(s) sent.")) << said.last().toStdString();
    EXPECT_EQ(count(u"cannot be written"), outage) << said.join(u'\n').toStdString();
  }
  // Two outages with two reports each, one at the beginning and one at the end.
  EXPECT_EQ(said.size(), 4) << said.join(u'\n').toStdString();
}

// The store is down (the server stopped) or held by another program all through a run: the run
// goes on, its rows wait in the journal, and the next start writes them once.
TEST_P(Stores, AStoreThatIsDownOrHeldLosesNothing) {
  {
    JournalledHistory history(store(), journal());
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {});
    history.endRun({});
    ASSERT_TRUE(history.waitUntilWritten(30s));  // the tables exist
  }
  std::unique_ptr<SqliteHolder> holder;
  // The assertion may stand in an if without braces: GoogleTest's macros are written so that the
  // else still belongs to this if.
  if (GetParam().postgres)
    ASSERT_TRUE(server->stop()) << server->problem().toStdString();
  else
    holder = std::make_unique<SqliteHolder>(address);
  {
    JournalledHistory history(store(), journal());
    DeviceResult device;
    device.name = QStringLiteral("Vandrel Marvo");
    device.serial = QStringLiteral("310552");
    device.driverName = QStringLiteral("tolmu");
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {device});
    device.outcome = DeviceOutcome::Updated;
    history.updateDevice(0, device);
    history.endRun({device});
    // Waits for a try that failed, so the test knows that the writer really met the unreachable
    // store and was not merely slow. The wait of 0 ms after it only asks whether anything is still
    // unwritten.
    ASSERT_TRUE(waitFor([&] { return history.failedTries() >= 1; }, 30s));
    EXPECT_FALSE(history.waitUntilWritten(0ms));
  }  // the program ends with the row unwritten
  EXPECT_EQ(RunJournal::files(journal()).size(), 1);
  if (GetParam().postgres)
    ASSERT_TRUE(server->start()) << server->problem().toStdString();
  else
    holder.reset();
  // The first start sends the run from the journal. The second must find nothing left to send, and
  // the single row expected below shows that it added none.
  for (int start = 0; start < 2; ++start) {
    FakeRunLock lock;
    JournalledHistory next(store(), journal());
    next.startUp(lock);
    ASSERT_TRUE(next.waitUntilWritten(30s));
  }
  // Here too an update ended as Updated, with no firmware version read afterwards, reads
  // "programmed" in the store.
  EXPECT_EQ(rows(QStringLiteral("SELECT serial || ' ' || outcome FROM updates")),
            QStringList{QStringLiteral("310552 programmed")});
  EXPECT_TRUE(RunJournal::files(journal()).isEmpty());
}

// Four bench PCs at once into one store, first use included (the schema made once); the server
// restarted while they write.
TEST_P(Stores, SeveralWritersAtOnceLeaveEveryRowOnce) {
  constexpr int kWriters = 4, kRuns = 5, kDevices = 3;
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(writer(QStringLiteral("bench%1").arg(w), kRuns, kDevices));
  if (GetParam().postgres) {
    // The restart should fall while rows are being written, so it waits for the first one. The
    // second condition ends the wait early if the writers have all stopped, for example because
    // they failed at once.
    ASSERT_TRUE(waitFor(
        [&] {
          return count(QStringLiteral("SELECT COUNT(*) FROM updates")) > 0 ||
                 std::all_of(writers.begin(), writers.end(),
                             [](const auto& p) { return p->state() == QProcess::NotRunning; });
        },
        60s));
    ASSERT_TRUE(server->stop()) << server->problem().toStdString();
    ASSERT_TRUE(server->start()) << server->problem().toStdString();
  }
  for (auto& process : writers) {
    // The long limit leaves a writer time to notice the restart, try again and send what its
    // journal still holds.
    ASSERT_TRUE(process->waitForFinished(180000));
    // Checked along with the exit code, because the code of a process that crashed means nothing.
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
  }
  // 4 writers with 5 runs of 3 devices make 60 rows. The total shows that none is missing or
  // doubled, and the count of distinct serials that no row replaced another; the 20 runs are
  // counted separately.
  constexpr int kRows = kWriters * kRuns * kDevices;
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM updates")), kRows);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT serial) FROM updates")), kRows);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM updates WHERE outcome = 'updated'")), kRows);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM runs WHERE state = 'completed'")),
            kWriters * kRuns);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT bench) FROM runs")), kWriters);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_TRUE(RunJournal::files(journal(QStringLiteral("bench%1").arg(w))).isEmpty());
}

// A writer killed (SIGKILL) at each step of a run of two devices: the next start finds the run in
// the journal, writes what it recorded and marks it interrupted, saying so once.
TEST_P(Stores, AKilledWriterLeavesItsRunForTheNextStart) {
  // At "begun" no device was started, so both become "not-reached". At "programming" the first was
  // done and the second under way, so only the second is "interrupted". At "last" both were done
  // and only the run's end is missing: the devices keep their outcome, yet the run itself counts
  // as interrupted.
  const struct {
    const char* step;
    QStringList outcomes;
  } steps[] = {
      {"begun", {QStringLiteral("not-reached"), QStringLiteral("not-reached")}},
      {"programming", {QStringLiteral("programmed"), QStringLiteral("interrupted")}},
      {"last", {QStringLiteral("programmed"), QStringLiteral("programmed")}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // The three rounds share one store. A bench name per step keeps their journals apart and lets
    // the queries below pick out this round's run.
    const QString bench = QStringLiteral("killed-") + QString::fromLatin1(s.step);
    ASSERT_TRUE(killWriterAt(bench, 1, 2, QString::fromLatin1(s.step)));

    FakeRunLock lock;
    QStringList said;
    {
      JournalledHistory next(store(), journal(bench), bench);
      next.setUnavailableReport([&](const QString& why) { said << why; });
      next.startUp(lock);
      ASSERT_TRUE(next.waitUntilWritten(30s));
      ASSERT_TRUE(waitFor([&] { return !said.isEmpty(); }));
    }
    // The whole list is compared, so a second report would fail too. The message counts runs: one
    // is named although two devices were involved.
    EXPECT_EQ(said, QStringList{QStringLiteral("1 earlier update(s) never finished: the program "
                                               "ended part-way. The update history marks them "
                                               "as interrupted.")});
    // The start takes the run lock to settle old runs and must give it back, or the next update
    // could not begin.
    EXPECT_FALSE(lock.held);
    EXPECT_EQ(rows(QStringLiteral("SELECT u.outcome FROM updates u JOIN runs r ON r.id = u.run"
                                  " WHERE r.bench = '%1' ORDER BY u.position")
                       .arg(bench)),
              s.outcomes);
    EXPECT_EQ(rows(QStringLiteral("SELECT state FROM runs WHERE bench = '%1'").arg(bench)),
              QStringList{QStringLiteral("interrupted")});
    EXPECT_TRUE(RunJournal::files(journal(bench)).isEmpty());
  }
}

// While another run holds the run lock, a start sends the journal's finished runs but leaves an
// unfinished one alone: its process may be the one holding the lock.
TEST_P(Stores, NothingIsSettledWhileAnotherRunHoldsTheLock) {
  ASSERT_TRUE(killWriterAt(QStringLiteral("b"), 1, 1, QStringLiteral("begun")));
  FakeRunLock lock;
  // From here the fake lock acts as if another process had it, so the start cannot know that the
  // writer of the unfinished run is dead.
  lock.heldElsewhere = true;
  {
    JournalledHistory next(store(), journal(QStringLiteral("b")), QStringLiteral("b"));
    next.startUp(lock);
    // True although the unfinished run's file remains: what it has recorded so far is sent, and
    // only the verdict on it is put off.
    ASSERT_TRUE(next.waitUntilWritten(30s));
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT state FROM runs")), QStringList{QStringLiteral("started")});
  // The file has to stay, so that a later start that does get the lock can still settle the run.
  EXPECT_EQ(RunJournal::files(journal(QStringLiteral("b"))).size(), 1);
}

// The command line answers from the configured store, newest first, in words or JSON lines;
// a store that cannot be read is exit status 1, said on stderr.
TEST_P(Stores, TheCommandLineReadsTheConfiguredStore) {
  // Two runs of two devices give the serials line-1-0-0 to line-1-1-1: the bench, then the run,
  // then the device, both counted from 0.
  std::unique_ptr<QProcess> first = writer(QStringLiteral("line-1"), 2, 2);
  ASSERT_TRUE(first->waitForFinished(120000));
  ASSERT_EQ(first->exitCode(), 0);

  // Runs the real program with the store named in its environment and returns exit code, stdout
  // and stderr. The rest of the environment is passed on, so the program can find its libraries as
  // the test does.
  auto history = [&](const QStringList& arguments, const QString& where) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORVAFLASH_HISTORY"), where);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ZORVAFLASH_UPDATE),
              QStringList{QStringLiteral("history")} + arguments);
    cli.waitForFinished(60000);
    return std::tuple{cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                      QString::fromUtf8(cli.readAllStandardError())};
  };
  {
    const auto [code, out, err] = history(
        {QStringLiteral("--serial"), QStringLiteral("line-1-1-0"), QStringLiteral("--json")},
        address);
    EXPECT_EQ(code, 0) << err.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << out.toStdString();
    const QJsonObject update = QJsonDocument::fromJson(lines.first().toUtf8()).object();
    EXPECT_EQ(update.value(QStringLiteral("schema")).toInt(), 1);
    EXPECT_EQ(update.value(QStringLiteral("event")).toString(), QStringLiteral("update"));
    EXPECT_EQ(update.value(QStringLiteral("bench")).toString(), QStringLiteral("line-1"));
    EXPECT_EQ(update.value(QStringLiteral("outcome")).toString(), QStringLiteral("updated"));
    EXPECT_EQ(update.value(QStringLiteral("firmware_after")).toString(), QStringLiteral("1.9.2"));
    EXPECT_TRUE(update.value(QStringLiteral("time")).toString().endsWith(u'Z'));
    // The store's address is told on stderr, which leaves stdout with nothing but the JSON line
    // for a program that reads it.
    EXPECT_TRUE(err.contains(address)) << err.toStdString();
  }
  {
    const auto [code, out, err] =
        history({QStringLiteral("--limit"), QStringLiteral("3")}, address);
    EXPECT_EQ(code, 0) << err.toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    // Newest first: the second run's devices, then the first's.
    EXPECT_TRUE(lines[0].contains(u"line-1-1-1")) << lines[0].toStdString();
    // Three of the four rows are shown: 1-1, 1-0 and 0-1. The oldest, 0-0, is cut off by the
    // limit, so the limit must be applied after the sorting.
    EXPECT_TRUE(lines[2].contains(u"line-1-0-1")) << lines[2].toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"1.8.40 -> 1.9.2  updated")) << lines[0].toStdString();
  }
  {
    const auto [code, out, err] =
        history({QStringLiteral("--since"), QStringLiteral("not a date")}, address);
    // A wrong argument has a status of its own, 2, so a script can tell it from a store that
    // cannot be read, which is 1.
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(err.contains(u"--since")) << err.toStdString();
  }
  // The two backends fail in different ways: the server is asked for a role it does not have, and
  // the file exists but 4096 times the letter x is no SQLite database, whose files begin with a
  // fixed header.
  const QString unreadable =
      GetParam().postgres
          ? QString(address).replace(QStringLiteral("zorva@"), QStringLiteral("nobody-here@"))
          : dir.filePath(QStringLiteral("corrupt.sqlite"));
  if (!GetParam().postgres) {
    QFile corrupt(unreadable);
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(4096, 'x'));
  }
  const auto [code, out, err] = history({}, unreadable);
  EXPECT_EQ(code, 1);
  // Nothing on stdout, so that a reader of the output does not take the failure for an empty
  // history.
  EXPECT_TRUE(out.isEmpty());
  EXPECT_TRUE(err.contains(u"cannot be read")) << err.toStdString();
}

// Without this line the parameterised tests above would have no backend to run on; the name
// function labels each case with its backend.
INSTANTIATE_TEST_SUITE_P(Both, Stores, bothBackends(), backendName);

TEST(StoreAddressTest, NamesAFileOrAServerButNeverAPassword) {
  // A usable address is compared as its parts joined with |. For example, host "db" with user
  // "flasher" and database "history" gives "postgres|flasher|db|-1|history|", where -1 stands for
  // a port that was not given. For a file only the kind is filled in. An address that is refused
  // is compared by the beginning of its problem text.
  const struct {
    const char* text;
    const char* parts;  // kind|user|host|port|database|options, or the start of the problem
  } cases[] = {
      {"/var/lib/zorvaflash/history.sqlite", "sqlite|||||"},
      {"/srv/line=3/history.sqlite", "sqlite|||||"},
      {"\tdbname =h", "postgres|||-1|h|"},
      {"postgresql://flasher@db.line.example:5433/history",
       "postgres|flasher|db.line.example|5433|history|"},
      {"postgres://flasher@db/history", "postgres|flasher|db|-1|history|"},
      {"postgresql:///history?host=/run/postgresql", "postgres||/run/postgresql|-1|history|"},
      {"postgresql://fl%40sher@[::1]/h", "postgres|fl@sher|::1|-1|h|"},
      {"postgresql://db/h?sslmode=verify-full&sslrootcert=/etc/line/ca.pem",
       "postgres||db|-1|h|sslmode=verify-full,sslrootcert=/etc/line/ca.pem"},
      {"host=db.line port=5433 dbname='line history' user=flasher sslmode=require",
       "postgres|flasher|db.line|5433|line history|sslmode=require"},
      {"host = db  dbname=h\\ x application_name='a \\'b\\''",
       "postgres||db|-1|h x|application_name=a 'b'"},
      // A password in any form, and anything that could smuggle one past the checks.
      {"postgresql://flasher:secret@db/history", "the address holds a password"},
      {"postgresql://flasher@db/history?password=secret", "the address holds a password"},
      {"postgresql://flasher@db/history?sslmode=disable%20password=secret",
       "the address holds a password"},
      {"postgresql://flasher@db/history?sslmode=prefer;password=secret",
       "the address holds a password"},
      {"postgresql://flasher@db/history?sslmode=prefer%26password%3Dsecret",
       "the address holds a password"},
      {"postgresql://flasher@db/history?sslpassword=secret", "the address holds a password"},
      {"host=db password=secret", "the address holds a password"},
      {"host=db dbname='x password=secret'", "the address holds a password"},
      {"host=db password = 'secret' dbname=h", "the address holds a password"},
      // Settings that are not known, values that are not valid, syntax that libpq refuses.
      {"postgresql://flasher@db/history?options=-c", "the address has the setting options"},
      {"postgresql://db/h?secret", "the server's address cannot be read"},
      {"postgresql://db/h?sslmode=secret", "the server's address cannot be used: sslmode must"},
      {"postgresql://db/h?sslmode=require%0asecret", "the server's address cannot be used"},
      {"postgresql://db:secret/h", "the server's address cannot be used: the port"},
      {"postgresql://db/h?connect_timeout=10", "postgres||db|-1|h|connect_timeout=10"},
      {"postgresql://db/h?connect_timeout=11", "the server's address cannot be used: connect_"},
      {"postgresql://db/h?a=secret=b", "the server's address cannot be read"},
      {"postgresql://db/h?sslcert=a%00secret", "the server's address cannot be read"},
      {"postgresql://db/h?sslkey=/x;secret", "the server's address cannot be used"},
      {"host=db dbname='secret", "the server's address cannot be read"},
      {"host=db secret", "the server's address cannot be read"},
      {"postgresql://a,b/h", "the server's address cannot be read"},
  };
  for (const auto& c : cases) {
    const StoreAddress a = StoreAddress::parse(QString::fromUtf8(c.text));
    QStringList options;
    // The options are joined in the order the parsed address holds them, so the expected texts
    // depend on that order.
    for (const auto& [key, value] : a.options) options << key + u'=' + value;
    const QString parts =
        a.problem.isEmpty()
            ? QStringList{a.kind == StoreAddress::Postgres ? QStringLiteral("postgres")
                                                           : QStringLiteral("sqlite"),
                          a.user,
                          a.host,
                          a.kind == StoreAddress::Postgres ? QString::number(a.port) : QString(),
                          a.database,
                          options.join(u',')}
                  .join(u'|')
            : a.problem;
    // Only the beginning is compared, so a case for a refused address need not repeat the whole
    // message.
    EXPECT_TRUE(parts.startsWith(QString::fromUtf8(c.parts)))
        << c.text << ": " << parts.toStdString();
    // What people are shown never holds the secret.
    EXPECT_FALSE(a.text.contains(u"secret")) << c.text << ": " << a.text.toStdString();
    // Refused addresses carry the word "secret" where a password or an unknown value could stand,
    // so one search shows whether a message repeats the input.
    EXPECT_FALSE(a.problem.contains(u"secret")) << c.text << ": " << a.problem.toStdString();
    // A usable address reads back as itself.
    if (a.problem.isEmpty() && a.kind == StoreAddress::Postgres) {
      // The text is what gets shown, and it must also work as an address. Names such as "line
      // history" or "h x" test this: their space has to be written so that parsing gives the same
      // database again.
      const StoreAddress again = StoreAddress::parse(a.text);
      EXPECT_EQ(again.text, a.text);
      EXPECT_EQ(again.database, a.database) << a.text.toStdString();
      EXPECT_EQ(again.host, a.host) << a.text.toStdString();
    }
  }
}

}  // namespace store_test
