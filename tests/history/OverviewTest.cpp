// The line at a glance: the chart's grouped rows and each bench's state read from both stores
// over rows whose answers are known (two benches, two hours, mixed outcomes, a run under way),
// and the window and `history --follow` seeing another process's runs on a server of the
// suite's own as they are recorded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <future>

#include "BothStores.h"
#include "PostgresServer.h"
#include "app/HistoryDialog.h"
#include "app/LineChart.h"
#include "history/HistoryModel.h"
#include "history/HistoryReader.h"
#include "history/HistoryStore.h"
#include "history/LineOverview.h"
#include "history/sql/PostgresStore.h"
#include "mocks/WaitFor.h"

namespace overview_test {

using namespace std::chrono_literals;

// Two hours of one day in every time zone (whole or half hours off UTC).
const QDateTime kHour1 = QDateTime(QDate(2027, 1, 4), QTime(12, 5), Qt::UTC);
const QDateTime kHour2 = kHour1.addSecs(3600);

struct StoredRun {
  const char* bench;
  QDateTime started;
  const char* state;
  // serial:outcome, in position order
  std::initializer_list<const char*> rows;
};
const StoredRun kRuns[] = {
    {"A", kHour1, "completed", {"31001:updated", "31002:programming-failed", "31003:no-package"}},
    {"B", kHour1, "completed", {"32001:updated", "32002:updated"}},
    {"A", kHour2, "completed", {"31002:updated", "31004:version-unchanged"}},
    // Under way: one done, one being programmed, one to come.
    {"B", kHour2.addSecs(600), "started", {"32003:updated", "32004:programming", "32005:pending"}},
    // Begun, nothing programmed yet.
    {"C", kHour2.addSecs(900), "started", {"33001:pending"}},
};

class Overview : public BothStores {
 protected:
  void SetUp() override {
    BothStores::SetUp();
    if (HasFatalFailure()) return;
    HistoryStore::Settled settled;
    ASSERT_EQ(HistoryStore::create(StoreAddress::parse(address))
                  ->settleUnfinished({QStringLiteral("x"), QString(),
                                      QStringLiteral("2000-01-01T00:00:00Z"), QString()},
                                     &settled)
                  .kind,
              HistoryStore::Result::Done);
  }

  QString fill() const {
    QString problem;
    const QString name = QStringLiteral("overview-test");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(
          GetParam().postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
      if (GetParam().postgres)
        PostgresStore::configureFor(db, StoreAddress::parse(address));
      else
        db.setDatabaseName(address);
      db.open();
      QSqlQuery query(db);
      int runId = 0;
      for (const StoredRun& run : kRuns) {
        ++runId;
        query.prepare(
            QStringLiteral("INSERT INTO runs (started, folder, state, uuid, bench)"
                           " VALUES (?, '/f', ?, ?, ?)"));
        query.addBindValue(run.started.toString(Qt::ISODate));
        query.addBindValue(QString::fromLatin1(run.state));
        query.addBindValue(QStringLiteral("run-%1").arg(runId));
        query.addBindValue(QString::fromLatin1(run.bench));
        if (!query.exec()) problem = query.lastError().text();
        int position = 0;
        for (const char* row : run.rows) {
          const QStringList parts = QString::fromLatin1(row).split(u':');
          query.prepare(QStringLiteral(
              "INSERT INTO updates (run, position, time, folder, device, serial, device_index,"
              " driver, firmware_before, package, outcome, library_code, firmware_after, seq,"
              " device_started) VALUES (?, ?, ?, '/f', 'Vandrel Marvo', ?, 0, 'tolmu', '1.9',"
              " 'marvo', ?, NULL, NULL, 1, ?)"));
          query.addBindValue(runId);
          query.addBindValue(position++);
          query.addBindValue(run.started.toString(Qt::ISODate));
          query.addBindValue(parts[0]);
          query.addBindValue(parts[1]);
          query.addBindValue(parts[1] == u"programming"
                                 ? QVariant(run.started.addSecs(120).toString(Qt::ISODate))
                                 : QVariant());
          if (!query.exec()) problem = query.lastError().text();
        }
      }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
  }

  std::unique_ptr<HistoryReader> open() const {
    QString problem;
    auto reader = HistoryReader::open(StoreAddress::parse(address), &problem);
    EXPECT_TRUE(reader) << problem.toStdString();
    return reader;
  }
};

QString localPeriod(const QDateTime& time, bool hourly) {
  return time.toLocalTime().toString(hourly ? QStringLiteral("yyyy-MM-dd HH:00")
                                            : QStringLiteral("yyyy-MM-dd"));
}

// "period bench succeeded failed other" per bar.
QStringList bars(HistoryReader& reader, const HistoryFilter& filter, bool hourly) {
  QStringList rows;
  const QString problem = reader.chart(filter, hourly, [&](const HistoryChartRow& r) {
    rows << QStringLiteral("%1 %2 %3 %4 %5")
                .arg(r.period, r.bench)
                .arg(r.succeeded)
                .arg(r.failed)
                .arg(r.other);
  });
  if (!problem.isEmpty()) rows << problem;
  return rows;
}

TEST_P(Overview, ChartRowsAreGroupedByBenchPeriodAndOutcomeClass) {
  ASSERT_EQ(fill(), QString());
  const auto reader = open();
  ASSERT_TRUE(reader);
  const QString h1 = localPeriod(kHour1, true);
  const QString h2 = localPeriod(kHour2, true);
  const QString day = localPeriod(kHour1, false);
  // Rows pending or being programmed are not counted yet; a bench with none has no bar.
  EXPECT_EQ(bars(*reader, {}, true),
            QStringList({h1 + QStringLiteral(" A 1 1 1"), h1 + QStringLiteral(" B 2 0 0"),
                         h2 + QStringLiteral(" A 2 0 0"), h2 + QStringLiteral(" B 1 0 0")}));
  EXPECT_EQ(bars(*reader, {}, false),
            QStringList({day + QStringLiteral(" A 3 1 1"), day + QStringLiteral(" B 3 0 0")}));
  HistoryFilter later;
  later.since = kHour2.toString(Qt::ISODate);
  later.bench = QStringLiteral("A");
  EXPECT_EQ(bars(*reader, later, true), QStringList({h2 + QStringLiteral(" A 2 0 0")}));
  HistoryFilter none;
  none.since = kHour2.addDays(1).toString(Qt::ISODate);
  EXPECT_EQ(bars(*reader, none, true), QStringList());
}

TEST_P(Overview, EachBenchSaysWhatItIsDoingAndItsLastResult) {
  {
    // A store with no run yet knows of no bench.
    const auto empty = open();
    ASSERT_TRUE(empty);
    int benches = 0;
    EXPECT_EQ(empty->benchesNow([&](const BenchNow&) { ++benches; }), QString());
    EXPECT_EQ(benches, 0);
  }
  ASSERT_EQ(fill(), QString());
  const auto reader = open();
  ASSERT_TRUE(reader);
  QStringList states;
  const QString problem = reader->benchesNow([&](const BenchNow& b) {
    states << QStringLiteral("%1 %2 %3 %4 | %5 %6")
                  .arg(b.bench, b.running ? QStringLiteral("running") : QStringLiteral("idle"),
                       b.serial.isEmpty() ? QStringLiteral("-") : b.serial,
                       b.since.isEmpty() ? QStringLiteral("-") : b.since,
                       b.lastSerial.isEmpty() ? QStringLiteral("-") : b.lastSerial,
                       b.lastOutcome.isEmpty() ? QStringLiteral("-") : b.lastOutcome);
  });
  EXPECT_EQ(problem, QString());
  EXPECT_EQ(states, QStringList({QStringLiteral("A idle - - | 31004 version-unchanged"),
                                 QStringLiteral("B running 32004 %1 | 32003 updated")
                                     .arg(kHour2.addSecs(720).toString(Qt::ISODate)),
                                 QStringLiteral("C running - - | - -")}));
}

INSTANTIATE_TEST_SUITE_P(Both, Overview, bothBackends(), backendName);

// Another process's runs on a line's server, seen by a window opened before them and by
// `history --follow` started before them, without reading the store again on a timer.
class LiveLine : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new PostgresServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(server->problem().isEmpty()) << server->problem().toStdString();
    const QString database = server->newDatabase(QStringLiteral("live"));
    ASSERT_FALSE(database.isEmpty());
    address = server->uri(database);
    qputenv("ZORVAFLASH_HISTORY", address.toLocal8Bit());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
  }
  void TearDown() override {
    qunsetenv("ZORVAFLASH_HISTORY");
    qputenv("XDG_STATE_HOME", savedState);
  }

  // This test's database.
  QString database() const { return QUrl(address).path().mid(1); }
  // How many there are; -1 when the server cannot be asked.
  int sessionCount() const {
    const QString count =
        server->psql(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '%1'"
                                    " AND application_name = 'zorvaflash'")
                         .arg(database()));
    return count.isEmpty() ? -1 : count.toInt();
  }

  // A history window whose table and overview have read the store once.
  std::unique_ptr<HistoryDialog> windowThatHasRead() const {
    auto dialog = std::make_unique<HistoryDialog>(address);
    EXPECT_TRUE(waitFor([&] { return dialog->model()->rowCount() == 2; }));
    EXPECT_TRUE(waitFor([&] { return dialog->overviewReads() > 0; }));
    return dialog;
  }

  // The one number `sql` gives on this test's database; -1 when it cannot be read.
  int count(const QString& sql) const {
    int value = -1;
    const QString name = QStringLiteral("live-line-count");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
      PostgresStore::configureFor(db, StoreAddress::parse(address));
      QSqlQuery query(db);
      if (db.open() && query.exec(sql) && query.next()) value = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
  }

  // Writes `runs` runs of two devices as `bench` in a process of its own, to the end.
  bool write(const QString& bench, int runs) const {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(ZORVAFLASH_HISTORY_WRITER),
                 {address, dir.filePath(QStringLiteral("journal-") + bench), bench,
                  QString::number(runs), QStringLiteral("2")});
    return writer.waitForFinished(120000) && writer.exitCode() == 0;
  }

  static inline PostgresServer* server = nullptr;
  QTemporaryDir dir;
  QString address;
  QByteArray savedState = qgetenv("XDG_STATE_HOME");
};

TEST_F(LiveLine, TheWindowShowsAnotherBenchAsItRecords) {
  ASSERT_TRUE(write(QStringLiteral("early"), 1));
  HistoryDialog dialog(address);
  QTableWidget* benches = dialog.benches();
  const auto shows = [&](const QString& bench) {
    for (int r = 0; r < benches->rowCount(); ++r)
      if (benches->item(r, 0) && benches->item(r, 0)->text() == bench) return true;
    return false;
  };
  ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("early")); }));
  ASSERT_TRUE(waitFor([&] { return dialog.model()->rowCount() == 2; }));
  const int reads = dialog.overviewReads();

  ASSERT_TRUE(write(QStringLiteral("late"), 1));
  // Only the server's announcement makes the window read again.
  EXPECT_TRUE(waitFor([&] { return shows(QStringLiteral("late")); }, 30s));
  EXPECT_GT(dialog.overviewReads(), reads);
  EXPECT_TRUE(waitFor([&] { return dialog.model()->rowCount() == 4; }, 30s));
  int bars = 0;
  for (const HistoryChartRow& row : dialog.chart()->rows()) bars += int(row.succeeded);
  EXPECT_EQ(bars, 4);
}

// How many of this process's threads wait in poll() on one descriptor alone, as a reader waiting
// for its server's answer does (an idle reader waits on a condition or in its event loop).
int threadsWaitingOnOneSocket() {
  int waiting = 0;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(task));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> call = file.readAll().split(' ');
    // poll(fds, 1, ...) or ppoll(fds, 1, ...)
    if (call.size() > 2 && (call[0] == "7" || call[0] == "271") && call[2] == "0x1") ++waiting;
  }
  return waiting;
}

// The window's readers kept in a read by a server whose backends stop answering (SIGSTOP) hold
// neither the window's end nor anything after it: their answers, when they come, reach nothing.
TEST_F(LiveLine, TheWindowClosesWhileItsReadsWaitOnAFrozenServer) {
  ASSERT_TRUE(write(QStringLiteral("early"), 1));
  auto dialog = windowThatHasRead();
  const QList<pid_t> frozen = server->programSessions(database());
  ASSERT_EQ(frozen.size(), 2);
  for (pid_t pid : frozen) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  const int waitingBefore = threadsWaitingOnOneSocket();
  dialog->filterEdit()->setText(QStringLiteral("early"));
  dialog->periodChoice()->setCurrentIndex(2);
  const bool bothWait =
      waitFor([&] { return threadsWaitingOnOneSocket() >= waitingBefore + 2; }, 60s);
  // Thawed by the watchdog if the window's end waits on the server.
  std::promise<void> closed;
  auto watchdog = std::async(std::launch::async, [&frozen, done = closed.get_future()] {
    const bool inTime = done.wait_for(60s) == std::future_status::ready;
    for (pid_t pid : frozen) ::kill(pid, SIGCONT);
    return inTime;
  });
  dialog.reset();
  closed.set_value();
  EXPECT_TRUE(bothWait) << "the reads did not reach the frozen server";
  EXPECT_TRUE(watchdog.get()) << "closing the window waited on the frozen server";
  // Thawed, the reads answer to nothing and their connections close.
  EXPECT_TRUE(waitFor([&] { return sessionCount() == 0; }, 60s));
}

// An export whose read waits on a frozen server keeps the window handling events and says so;
// closing the window drops it (nothing is written, even when the rows come), and the window's
// end does not wait on the server either.
TEST_F(LiveLine, AnExportWaitingOnAFrozenServerNeitherHoldsTheWindowNorOutlivesIt) {
  ASSERT_TRUE(write(QStringLiteral("early"), 1));
  auto dialog = windowThatHasRead();
  const QList<pid_t> frozen = server->programSessions(database());
  ASSERT_EQ(frozen.size(), 2);
  const auto freeze = [&](int signal) {
    for (pid_t pid : frozen) ::kill(pid, signal);
  };
  // Thawed by the watchdog should the window wait on the server.
  std::promise<void> finished;
  auto watchdog = std::async(std::launch::async, [&, done = finished.get_future()] {
    const bool inTime = done.wait_for(60s) == std::future_status::ready;
    freeze(SIGCONT);
    return inTime;
  });
  const int waitingBefore = threadsWaitingOnOneSocket();
  const QString first = dir.filePath(QStringLiteral("first.csv"));
  const QString second = dir.filePath(QStringLiteral("second.csv"));
  int answers = 0;
  const auto answered = [&](const QString&) { ++answers; };

  freeze(SIGSTOP);
  dialog->show();
  dialog->exportCsv(first, answered);
  EXPECT_TRUE(waitFor([&] { return threadsWaitingOnOneSocket() > waitingBefore; }, 60s))
      << "the export did not reach the frozen server";
  EXPECT_TRUE(waitForEventsPostedSoFar());
  EXPECT_TRUE(dialog->isExporting());
  EXPECT_FALSE(dialog->exportButton()->isEnabled());
  EXPECT_TRUE(dialog->note()->isVisible());
  EXPECT_EQ(dialog->note()->text(), u"Exporting CSV...");
  dialog->reject();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->isExporting());
  EXPECT_TRUE(dialog->exportButton()->isEnabled());
  EXPECT_FALSE(dialog->note()->isVisibleTo(dialog.get()));

  // Thawed, the dropped export's rows arrive before the reads asked after it, and are not written.
  freeze(SIGCONT);
  dialog->model()->refresh();
  ASSERT_TRUE(waitFor([&] { return !dialog->model()->isLoading(); }, 60s));
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(QFile::exists(first));

  // Frozen again, a window ended while its export waits.
  freeze(SIGSTOP);
  const int waitingNow = threadsWaitingOnOneSocket();
  dialog->show();
  dialog->exportCsv(second, answered);
  EXPECT_TRUE(waitFor([&] { return threadsWaitingOnOneSocket() > waitingNow; }, 60s));
  dialog.reset();
  finished.set_value();
  EXPECT_TRUE(watchdog.get()) << "the window waited on the frozen server";
  EXPECT_TRUE(waitFor([&] { return sessionCount() == 0; }, 60s));
  EXPECT_TRUE(waitForEventsPostedSoFar());
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(QFile::exists(second));
}

// `history --follow --json` in a process of its own.
class Follow {
 public:
  Follow() {
    process.start(
        QStringLiteral(ZORVAFLASH_UPDATE),
        {QStringLiteral("history"), QStringLiteral("--follow"), QStringLiteral("--json")});
  }
  // Listening once it has said where it reads.
  bool listening() {
    QByteArray err;
    return process.waitForStarted() && waitFor([&] {
             process.waitForReadyRead(20);
             err += process.readAllStandardError();
             return err.contains("Update history in");
           });
  }
  // At least `lines` lines printed.
  bool printed(int lines) {
    return waitFor(
        [&] {
          process.waitForReadyRead(20);
          out += process.readAllStandardOutput();
          return out.count('\n') >= lines;
        },
        30s);
  }
  // Ends it by `signal`; false when it does not end.
  bool end(int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    const bool ended = process.waitForFinished(30000);
    out += process.readAllStandardOutput();
    return ended;
  }
  QProcess process;
  QByteArray out;
};

// A device programmed in a run that goes on is not final: it may still be found after its
// restart, or not. --follow prints it once its run has ended, and a run that never ends holds
// back none of the rows after it.
TEST_F(LiveLine, FollowWaitsForTheEndOfTheRunThatGoesOn) {
  Follow follow;
  ASSERT_TRUE(follow.listening());
  // Both devices programmed, the run not ended: the writer stops before its end record.
  QProcess paused;
  paused.start(QStringLiteral(ZORVAFLASH_HISTORY_WRITER),
               {address, dir.filePath(QStringLiteral("journal-paused")), QStringLiteral("paused"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("last")});
  ASSERT_TRUE(waitFor(
      [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM updates WHERE serial LIKE 'paused-%'"
                                    " AND outcome = 'programmed'")) == 2;
      },
      30s));
  ASSERT_TRUE(write(QStringLiteral("after"), 1));
  EXPECT_TRUE(follow.printed(2)) << follow.out.toStdString();
  paused.kill();
  paused.waitForFinished();
  ASSERT_TRUE(follow.end(SIGINT));
  QStringList printed;
  for (const QByteArray& line : follow.out.split('\n'))
    if (!line.isEmpty()) {
      const QJsonObject row = QJsonDocument::fromJson(line).object();
      printed << row.value(QStringLiteral("serial")).toString() + u' ' +
                     row.value(QStringLiteral("outcome")).toString();
    }
  EXPECT_EQ(printed, QStringList({QStringLiteral("after-0-0 updated"),
                                  QStringLiteral("after-0-1 updated")}));
}

TEST_F(LiveLine, FollowPrintsEachNewUpdateOnceUntilCtrlC) {
  ASSERT_TRUE(write(QStringLiteral("before"), 1));
  Follow follow;
  ASSERT_TRUE(follow.listening());
  ASSERT_TRUE(write(QStringLiteral("after"), 2));
  EXPECT_TRUE(follow.printed(4)) << follow.out.toStdString();
  ASSERT_TRUE(follow.end(SIGINT));
  EXPECT_EQ(follow.process.exitCode(), 130);
  const QByteArray& out = follow.out;
  QStringList serials;
  for (const QByteArray& line : out.split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject row = QJsonDocument::fromJson(line).object();
    serials << row.value(QStringLiteral("serial")).toString();
    EXPECT_EQ(row.value(QStringLiteral("outcome")).toString(), QStringLiteral("updated"));
  }
  // Not the rows there were before, each new one once, in the order stored.
  EXPECT_EQ(serials, QStringList({QStringLiteral("after-0-0"), QStringLiteral("after-0-1"),
                                  QStringLiteral("after-1-0"), QStringLiteral("after-1-1")}));
}

// On SQLite the window follows its file: another process's run appears without a timer.
TEST(SqliteLine, TheWindowFollowsItsFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  const auto write = [&](const QString& bench) {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(ZORVAFLASH_HISTORY_WRITER),
                 {path, dir.filePath(QStringLiteral("journal-") + bench), bench,
                  QStringLiteral("1"), QStringLiteral("2")});
    return writer.waitForFinished(120000) && writer.exitCode() == 0;
  };
  ASSERT_TRUE(write(QStringLiteral("first")));
  HistoryDialog dialog(path);
  ASSERT_TRUE(waitFor([&] { return dialog.benches()->rowCount() == 1; }));
  ASSERT_TRUE(waitFor([&] { return dialog.model()->rowCount() == 2; }));
  ASSERT_TRUE(write(QStringLiteral("second")));
  EXPECT_TRUE(waitFor([&] { return dialog.benches()->rowCount() == 2; }, 30s));
  EXPECT_TRUE(waitFor([&] { return dialog.model()->rowCount() == 4; }, 30s));
}

// A bench whose transaction took its row ids before another bench's and commits after it: its
// rows are printed all the same.
TEST_F(LiveLine, FollowPrintsARowThatCommitsAfterAHigherOne) {
  ASSERT_TRUE(write(QStringLiteral("before"), 1));
  const QString name = QStringLiteral("slow-bench");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    PostgresStore::configureFor(db, StoreAddress::parse(address));
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery slow(db);
    ASSERT_TRUE(slow.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(slow.exec(QStringLiteral(
        "INSERT INTO runs (started, folder, state, uuid, bench) VALUES"
        " (to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), '/f',"
        " 'completed', 'slow-run', 'slow')")))
        << slow.lastError().text().toStdString();
    ASSERT_TRUE(slow.exec(QStringLiteral(
        "INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,"
        " firmware_before, package, outcome, firmware_after, seq) SELECT id, 0, started, '/f',"
        " 'Vandrel Marvo', 'slow-0', 0, 'tolmu', '1.8.40', 'marvo', 'updated', '1.9.2', 1"
        " FROM runs WHERE uuid = 'slow-run'")))
        << slow.lastError().text().toStdString();

    Follow follow;
    ASSERT_TRUE(follow.listening());
    ASSERT_TRUE(write(QStringLiteral("quick"), 1));
    EXPECT_TRUE(follow.printed(2)) << follow.out.toStdString();
    ASSERT_TRUE(slow.exec(QStringLiteral("NOTIFY zorvaflash_history")));
    ASSERT_TRUE(slow.exec(QStringLiteral("COMMIT")));
    EXPECT_TRUE(follow.printed(3)) << follow.out.toStdString();
    EXPECT_TRUE(follow.end(SIGTERM));
    const QByteArray& out = follow.out;
    EXPECT_TRUE(out.contains("\"slow-0\"")) << out.toStdString();
    EXPECT_FALSE(out.contains("before-0-0")) << out.toStdString();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace overview_test
