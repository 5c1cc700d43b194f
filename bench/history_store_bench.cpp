// The history's stores under load: rows per second into PostgreSQL from 8 writer processes at
// once against 1 writer (each record journalled and fsync'ed, then applied); how long a start
// takes to replay 10,000 journalled rows into SQLite and PostgreSQL against the same final rows
// written by sqlite3 in one transaction and by psql in one multi-row INSERT; and a run with a
// store that cannot be written against one with a working store. The server is the tests' own,
// started in a temporary folder. With "queries ROWS ZORVAFLASH_UPDATE", the history command's
// questions over ROWS rows against psql asked the same (for --latest and --summary the very
// statement the command runs, from its trace).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "history/HistoryStore.h"
#include "history/JournalledHistory.h"
#include "history/PostgresServer.h"
#include "history/RunJournal.h"
#include "platform/RunLock.h"

namespace {

// Bench, run and position make the serial distinct across all writers: bench3-7-2 is the third
// device of run 7 on bench3.
DeviceResult device(const QString& bench, int run, int position) {
  DeviceResult d;
  d.name = QStringLiteral("Vandrel Marvo");
  d.serial = QStringLiteral("%1-%2-%3").arg(bench).arg(run).arg(position);
  d.driverName = QStringLiteral("tolmu");
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  return d;
}

// A bench PC's runs as the engine records them: start, each device programming and ended, end.
int writeRuns(const QString& store, const QString& journal, const QString& bench, int runs,
              int count) {
  // Each writer process passes its own journal folder and bench name; the store is what they
  // share.
  JournalledHistory history(StoreAddress::parse(store), journal, bench);
  for (int run = 0; run < runs; ++run) {
    QList<DeviceResult> devices;
    for (int i = 0; i < count; ++i) devices.append(device(bench, run, i));
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"), devices);
    for (int i = 0; i < count; ++i) {
      // Two updates per device, as in a real run: with eight devices, a run makes 1 + 16 + 1 = 18
      // calls to the history.
      devices[i].outcome = DeviceOutcome::Programming;
      history.updateDevice(i, devices[i]);
      devices[i].outcome = DeviceOutcome::Updated;
      history.updateDevice(i, devices[i]);
    }
    history.endRun(devices);
  }
  // Waits until the rows have reached the store, so the parent's clock covers more than the
  // journal. The result is the exit code that the parent checks.
  return history.waitUntilWritten(std::chrono::minutes(5)) ? 0 : 1;
}

// Gives each measurement an empty database of its own. The name goes unquoted into the SQL, where
// PostgreSQL folds it to lower case, but unchanged into the address, so it must be a plain
// lower-case word.
QString database(PostgresServer& server, const QString& name) {
  server.psql(QStringLiteral("CREATE DATABASE ") + name);
  return server.uri().replace(QStringLiteral("/postgres?"), u'/' + name + u'?');
}

// Rows per second of `writers` processes writing `runs` runs of `count` devices each at once;
// the writers are `program` (another build of this benchmark) or this one.
double rowsPerSecond(const QString& store, const QString& folder, int writers, int runs, int count,
                     QString program = {}) {
  if (program.isEmpty()) program = QCoreApplication::applicationFilePath();
  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<QProcess>> processes;
  for (int w = 0; w < writers; ++w) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const QString bench = QStringLiteral("bench%1").arg(w);
    process->start(program, {QStringLiteral("--write"), store, folder + u'/' + bench, bench,
                             QString::number(runs), QString::number(count)});
    processes.push_back(std::move(process));
  }
  for (auto& process : processes)
    if (!process->waitForFinished(-1) || process->exitCode() != 0) return 0;
  return double(writers * runs * count) * 1000.0 / double(std::max<qint64>(1, clock.elapsed()));
}

// One pgbench client's transaction: the rows a run of 8 devices leaves, as one bench PC's
// program would write them at the run's end.
constexpr char kPgbenchRun[] =
    "BEGIN;\n"
    "INSERT INTO runs (uuid, started, ended, folder, bench, state) VALUES (gen_random_uuid()::text,"
    " '2027-01-01T00:00:00Z', '2027-01-01T00:00:00Z', '/firmware', 'pgbench', 'completed')"
    " RETURNING id AS run \\gset\n"
    "INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,"
    " firmware_before, package, outcome, seq) SELECT :run, p, '2027-01-01T00:00:00Z', '/firmware',"
    " 'Vandrel Marvo', :run || '-' || p, p, 'tolmu', '1.8.40', 'marvo', 'updated', 2"
    " FROM generate_series(0, 7) p;\n"
    "COMMIT;\n";

// The writers of `program` (empty: this build) into a line's server, each writing 40 runs of 8
// devices: on a server they use for the first time, on one whose schema they made, and on that
// one beside 8 pgbench clients inserting the same rows for the whole time.
void line(PostgresServer& server, const QString& name, const QString& program) {
  QTemporaryDir dir;
  constexpr int kRuns = 40, kDevices = 8;
  const QString first = database(server, name + QStringLiteral("_first"));
  const double fresh =
      rowsPerSecond(first, dir.filePath(QStringLiteral("first")), 8, kRuns, kDevices, program);
  const QString store = database(server, name);
  rowsPerSecond(store, dir.filePath(QStringLiteral("schema")), 1, 1, 1, program);
  const double alone =
      rowsPerSecond(store, dir.filePath(QStringLiteral("alone")), 8, kRuns, kDevices, program);
  QFile script(dir.filePath(QStringLiteral("run.sql")));
  script.open(QIODevice::WriteOnly);
  script.write(kPgbenchRun);
  script.close();
  const QString socket = server.uri().section(QStringLiteral("host="), 1);
  QProcess pgbench;
  pgbench.start(QStringLiteral("pgbench"),
                {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("8"),
                 QStringLiteral("-j"), QStringLiteral("8"), QStringLiteral("-T"),
                 QStringLiteral("8"), QStringLiteral("-f"), script.fileName(), QStringLiteral("-h"),
                 socket, QStringLiteral("-U"), QStringLiteral("zorva"), name});
  QThread::msleep(1000);  // the clients connected and inserting
  const double beside =
      rowsPerSecond(store, dir.filePath(QStringLiteral("beside")), 8, kRuns, kDevices, program);
  pgbench.waitForFinished(-1);
  const QString report = QString::fromUtf8(pgbench.readAllStandardOutput());
  const double tps = report.section(QStringLiteral("tps = "), 1).section(u' ', 0, 0).toDouble();
  std::printf(
      "%s: 8 writers, %d runs of %d devices each: first use %.0f rows/s, schema made %.0f "
      "rows/s, beside 8 pgbench clients %.0f rows/s (pgbench clients %.0f rows/s)\n",
      name.toLocal8Bit().constData(), kRuns, kDevices, fresh, alone, beside, tps * kDevices);
  if (tps <= 0) std::printf("pgbench: %s\n", pgbench.readAllStandardError().constData());
}

// A journal of `runs` ended runs of `count` devices each that never reached the store.
void journalRuns(const QString& folder, int runs, int count) {
  for (int run = 0; run < runs; ++run) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Spreads the starts about a second apart, all in the past: of 1000 runs the first began 1000
    // seconds ago, the last one second ago.
    const QString started =
        QDateTime::currentDateTimeUtc().addSecs(run - runs).toString(Qt::ISODate);
    QJsonArray pending, updated;
    for (int i = 0; i < count; ++i) {
      QJsonObject row{{QStringLiteral("device"), QStringLiteral("Vandrel Marvo")},
                      {QStringLiteral("serial"), QStringLiteral("%1-%2").arg(run).arg(i)},
                      {QStringLiteral("device_index"), i},
                      {QStringLiteral("driver"), QStringLiteral("tolmu")},
                      {QStringLiteral("outcome"), QStringLiteral("pending")}};
      pending.append(row);
      // Replaces the outcome in `row` alone; the copy already in `pending` keeps its first
      // outcome.
      row.insert(QStringLiteral("outcome"), QStringLiteral("programmed"));
      updated.append(row);
    }
    // One journal file per run, holding a begin record and an end record.
    RunJournal file;
    QString problem;
    file.create(folder + u'/' + RunJournal::fileName(started, id), &problem);
    file.append({{QStringLiteral("seq"), 1},
                 {QStringLiteral("kind"), QStringLiteral("begin")},
                 {QStringLiteral("run"), id},
                 {QStringLiteral("started"), started},
                 {QStringLiteral("folder"), QStringLiteral("/firmware")},
                 {QStringLiteral("bench"), QStringLiteral("replay")},
                 {QStringLiteral("devices"), pending}},
                &problem);
    // The end record closes the run and repeats the full device list, now with the final outcomes.
    file.append({{QStringLiteral("seq"), 2},
                 {QStringLiteral("kind"), QStringLiteral("end")},
                 {QStringLiteral("ended"), started},
                 {QStringLiteral("devices"), updated}},
                &problem);
  }
}

// Milliseconds a start takes to send the journal in `folder` to `store`, whose schema exists.
qint64 replay(const QString& store, const QString& folder, const QString& lockPath) {
  {
    QList<HistoryStore::Rejection> rejected;
    HistoryStore::create(StoreAddress::parse(store))->apply({}, &rejected);
  }
  LockFileRunLock lock(lockPath);
  QElapsedTimer clock;
  clock.start();
  JournalledHistory history(StoreAddress::parse(store), folder, QStringLiteral("replay"));
  history.startUp(lock);
  if (!history.waitUntilWritten(std::chrono::minutes(10))) return -1;
  return clock.elapsed();
}

// Median milliseconds of three runs of `program`, its output thrown away; -1 when it fails.
qint64 timedRun(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
  std::vector<qint64> times;
  for (int round = 0; round < 3; ++round) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return -1;
    times.push_back(clock.elapsed());
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// The statement `history ARGUMENTS` runs, from its trace.
QString statementOf(const QString& program, const QStringList& arguments,
                    QProcessEnvironment environment) {
  environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                     QStringLiteral("zorvaflash.history.debug=true"));
  environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, QStringList{QStringLiteral("history")} + arguments);
  process.waitForFinished(-1);
  QString statement;
  for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(u'\n'))
    if (line.startsWith(u"reading: ")) statement = line.mid(9);
  return statement;
}

int queries(PostgresServer& server, int rows, const QString& program) {
  const QString store = database(server, QStringLiteral("queries"));
  // The schema as the program makes it.
  HistoryStore::Settled settled;
  HistoryStore::create(StoreAddress::parse(store))
      ->settleUnfinished(
          {QStringLiteral("x"), QString(), QStringLiteral("2000-01-01T00:00:00Z"), QString()},
          &settled);
  const QString fill =
      QStringLiteral(
          "INSERT INTO runs (started, folder, state, uuid, bench) SELECT to_char(to_timestamp("
          "1798761600 + i * 15) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
          "'/firmware', "
          "'completed', 'run-' || i, 'bench-' || (i % 4) FROM generate_series(0, %1) i;"
          "INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,"
          " firmware_before, package, outcome, library_code, firmware_after, seq)"
          " SELECT r.id, p, r.started, '/firmware', CASE p % 2 WHEN 0 THEN 'Vandrel Marvo' ELSE"
          " 'Vandrel Compact' END, ((r.id * 7 + p * 104729) % 200000)::text, p, 'tolmu', '1.8.40',"
          " 'marvo', CASE WHEN (r.id + p) % 20 = 0 THEN 'programming-failed' ELSE 'updated' END,"
          " CASE WHEN (r.id + p) % 20 = 0 THEN 3 ELSE 0 END, CASE WHEN (r.id + p) % 20 = 0 THEN"
          " NULL WHEN r.id % 3 = 0 THEN '1.9.2' ELSE '1.10.0' END, 1 FROM runs r,"
          " generate_series(0, 5) p ORDER BY r.id, p; ANALYZE; SELECT COUNT(*) FROM updates;")
          .arg((rows + 5) / 6 - 1);
  QProcess psql;
  psql.start(QStringLiteral("psql"), {store, QStringLiteral("-X"), QStringLiteral("-A"),
                                      QStringLiteral("-t"), QStringLiteral("-c"), fill});
  psql.waitForFinished(-1);
  std::printf("rows: %s%s\n", psql.readAllStandardOutput().trimmed().constData(),
              psql.readAllStandardError().constData());
  QTemporaryDir state;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZORVAFLASH_HISTORY"), store);
  environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
  const QString columns = QStringLiteral(
      "u.time, r.bench, u.device, u.serial, u.device_index, u.firmware_before, u.firmware_after,"
      " u.outcome, u.library_code, u.package, u.folder, r.uuid");
  const QString dump = QStringLiteral(
                           "SELECT %1 FROM updates u LEFT JOIN runs r ON r.id = u.run"
                           " ORDER BY u.time DESC, u.id DESC")
                           .arg(columns);
  const struct {
    const char* name;
    QStringList arguments;
    QString sql;  // empty: the command's own
  } cases[] = {
      {"process start (--serial none)",
       {QStringLiteral("--serial"), QStringLiteral("none")},
       QStringLiteral("SELECT 1")},
      {"everything as text", {}, dump},
      {"everything as --json", {QStringLiteral("--json")}, dump},
      {"--latest --firmware-below 1.10",
       {QStringLiteral("--latest"), QStringLiteral("--firmware-below"), QStringLiteral("1.10")},
       {}},
      {"--summary --by hour",
       {QStringLiteral("--summary"), QStringLiteral("--by"), QStringLiteral("hour")},
       {}},
      {"--summary --by bench", {QStringLiteral("--summary")}, {}},
  };
  std::printf("| query | zorvaflash-update ms | psql ms | ratio |\n|---|---|---|---|\n");
  for (const auto& c : cases) {
    const QString sql = c.sql.isEmpty() ? statementOf(program, c.arguments, environment) : c.sql;
    const qint64 ours =
        timedRun(program, QStringList{QStringLiteral("history")} + c.arguments, environment);
    const qint64 theirs = timedRun(QStringLiteral("psql"),
                                   {store, QStringLiteral("-X"), QStringLiteral("-A"),
                                    QStringLiteral("-t"), QStringLiteral("-c"), sql},
                                   environment);
    std::printf("| %s | %lld | %lld | %.2f |\n", c.name, static_cast<long long>(ours),
                static_cast<long long>(theirs), theirs > 0 ? double(ours) / double(theirs) : 0.0);
  }
  // The peak memory of a whole dump as JSON lines.
  QProcess measured;
  measured.setProcessEnvironment(environment);
  measured.setStandardOutputFile(QProcess::nullDevice());
  const QString peak = state.filePath(QStringLiteral("peak"));
  measured.start(QStringLiteral("/usr/bin/time"),
                 {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peak, program,
                  QStringLiteral("history"), QStringLiteral("--json")});
  measured.waitForFinished(-1);
  QFile kib(peak);
  kib.open(QIODevice::ReadOnly);
  std::printf("peak memory of history --json: %.1f MiB\n",
              kib.readAll().trimmed().toDouble() / 1024);
  return 0;
}

// The final rows of journalRuns() as one script: the runs and the devices, each in one
// multi-row INSERT, in one transaction.
QByteArray finalRowsScript(int runs, int count) {
  QByteArray script =
      "BEGIN;\nINSERT INTO runs (id, uuid, started, ended, folder, bench, state) VALUES ";
  for (int run = 0; run < runs; ++run)
    script += QStringLiteral(
                  "%1(%2, '%3', '2027-01-01T00:00:00Z', '2027-01-01T00:00:00Z',"
                  " '/firmware', 'reference', 'completed')")
                  .arg(run == 0 ? QString() : QStringLiteral(","))
                  .arg(1000000 + run)
                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                  .toLatin1();
  script +=
      ";\nINSERT INTO updates (run, position, time, folder, device, serial, device_index,"
      " driver, outcome, seq) VALUES ";
  for (int run = 0; run < runs; ++run)
    for (int i = 0; i < count; ++i)
      script += QStringLiteral(
                    "%1(%2, %3, '2027-01-01T00:00:00Z', '/firmware', 'Vandrel Marvo',"
                    " 'r%4-%3', %3, 'tolmu', 'programmed', 2)")
                    .arg(run == 0 && i == 0 ? QString() : QStringLiteral(","))
                    .arg(1000000 + run)
                    .arg(i)
                    .arg(run)
                    .toLatin1();
  script += ";\nCOMMIT;\n";
  return script;
}

// Milliseconds `program` takes to run `script` from its standard input, less its start-up
// (the same program given an empty script).
qint64 timedScript(const QString& program, const QStringList& arguments, const QByteArray& script) {
  auto run = [&](const QByteArray& input) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? clock.elapsed() : -1;
  };
  const qint64 empty = run(QByteArray());
  const qint64 full = run(script);
  return full < 0 ? -1 : std::max<qint64>(0, full - empty);
}

// The median milliseconds of a 6-device run as the engine records it, from the history's
// making to its end (where it waits for its writes), into `store`.
double runMilliseconds(const QString& store, const QString& folder) {
  std::vector<qint64> times;
  for (int repeat = 0; repeat < 15; ++repeat) {
    QElapsedTimer clock;
    clock.start();
    {
      JournalledHistory history(StoreAddress::parse(store), folder, QStringLiteral("bench"));
      QList<DeviceResult> devices;
      for (int i = 0; i < 6; ++i) devices.append(device(QStringLiteral("run"), repeat, i));
      history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"), devices);
      for (int i = 0; i < 6; ++i) {
        devices[i].outcome = DeviceOutcome::Programming;
        history.updateDevice(i, devices[i]);
        devices[i].outcome = DeviceOutcome::Updated;
        history.updateDevice(i, devices[i]);
      }
      history.endRun(devices);
    }
    times.push_back(clock.elapsed());
  }
  std::sort(times.begin(), times.end());
  return double(times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.value(1) == u"--write" && args.size() == 7)
    return writeRuns(args[2], args[3], args[4], args[5].toInt(), args[6].toInt());
  if (args.value(1) == u"line") {
    PostgresServer server;
    if (!server.problem().isEmpty()) return 1;
    // "OTHER_BUILD first" measures the other build first: alternating the order between runs
    // takes out what the server's warm caches give the second.
    const bool otherFirst = args.value(3) == u"first";
    if (args.size() > 2 && otherFirst) line(server, QStringLiteral("other"), args[2]);
    line(server, QStringLiteral("this"), {});
    if (args.size() > 2 && !otherFirst) line(server, QStringLiteral("other"), args[2]);
    return 0;
  }
  // A journal of RUNS runs made in an empty FOLDER, or the one there replayed into SQLite: for a
  // profiler, started on a copy of the folder.
  if (args.value(1) == u"replay" && args.size() == 4) {
    const QString folder = args[3];
    if (RunJournal::files(folder).isEmpty()) {
      journalRuns(folder, args[2].toInt(), 10);
      return 0;
    }
    QTemporaryDir dir;
    const qint64 ms = replay(dir.filePath(QStringLiteral("replay.sqlite")), folder,
                             dir.filePath(QStringLiteral("run.lock")));
    std::printf("replay into SQLite: %lld ms\n", static_cast<long long>(ms));
    return 0;
  }
  if (args.value(1) == u"queries" && args.size() == 4) {
    PostgresServer server;
    if (!server.problem().isEmpty()) return 1;
    return queries(server, args[2].toInt(), args[3]);
  }

  PostgresServer server;
  if (!server.problem().isEmpty()) {
    std::fprintf(stderr, "no server: %s\n", server.problem().toLocal8Bit().constData());
    return 1;
  }
  QTemporaryDir dir;
  constexpr int kRuns = 10, kDevices = 8;
  const double one = rowsPerSecond(database(server, QStringLiteral("one")),
                                   dir.filePath(QStringLiteral("one")), 1, kRuns, kDevices);
  const double eight = rowsPerSecond(database(server, QStringLiteral("eight")),
                                     dir.filePath(QStringLiteral("eight")), 8, kRuns, kDevices);
  std::printf(
      "PostgreSQL, %d runs of %d devices per writer: 1 writer %.0f rows/s, 8 writers "
      "%.0f rows/s (ratio %.2f)\n",
      kRuns, kDevices, one, eight, one > 0 ? eight / one : 0.0);

  constexpr int kReplayRuns = 1000, kReplayDevices = 10;
  const QString sqliteJournal = dir.filePath(QStringLiteral("replay-sqlite"));
  const QString postgresJournal = dir.filePath(QStringLiteral("replay-postgres"));
  journalRuns(sqliteJournal, kReplayRuns, kReplayDevices);
  journalRuns(postgresJournal, kReplayRuns, kReplayDevices);
  const QString lock = dir.filePath(QStringLiteral("run.lock"));
  const qint64 sqlite = replay(dir.filePath(QStringLiteral("replay.sqlite")), sqliteJournal, lock);
  const qint64 postgres = replay(database(server, QStringLiteral("replay")), postgresJournal, lock);
  std::printf("replay of %d journalled rows: SQLite %lld ms, PostgreSQL %lld ms (ratio %.2f)\n",
              kReplayRuns * kReplayDevices, static_cast<long long>(sqlite),
              static_cast<long long>(postgres),
              sqlite > 0 ? double(postgres) / double(sqlite) : 0.0);

  // The same final rows, by the databases' own clients, into the stores just replayed into.
  const QByteArray script = finalRowsScript(kReplayRuns, kReplayDevices);
  const qint64 bySqlite3 = timedScript(QStringLiteral("sqlite3"),
                                       {dir.filePath(QStringLiteral("replay.sqlite"))}, script);
  const QString socket = server.uri().section(QStringLiteral("host="), 1);
  const qint64 byPsql =
      timedScript(QStringLiteral("psql"),
                  {QStringLiteral("-q"), QStringLiteral("-h"), socket, QStringLiteral("-U"),
                   QStringLiteral("zorva"), QStringLiteral("-d"), QStringLiteral("replay"),
                   QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")},
                  script);
  std::printf(
      "the same final rows by sqlite3 in one transaction %lld ms (replay ratio %.2f), by "
      "psql in one multi-row INSERT %lld ms (replay ratio %.2f)\n",
      static_cast<long long>(bySqlite3), bySqlite3 > 0 ? double(sqlite) / double(bySqlite3) : 0.0,
      static_cast<long long>(byPsql), byPsql > 0 ? double(postgres) / double(byPsql) : 0.0);

  // A broken store: its folder is a file.
  QFile blocker(dir.filePath(QStringLiteral("blocker")));
  blocker.open(QIODevice::WriteOnly);
  const double working = runMilliseconds(dir.filePath(QStringLiteral("runs.sqlite")),
                                         dir.filePath(QStringLiteral("runs-working")));
  const double broken = runMilliseconds(dir.filePath(QStringLiteral("blocker/runs.sqlite")),
                                        dir.filePath(QStringLiteral("runs-broken")));
  std::printf(
      "a 6-device run, median of 15: working store %.0f ms, broken store %.0f ms "
      "(ratio %.2f)\n",
      working, broken, working > 0 ? broken / working : 0.0);
  return 0;
}
