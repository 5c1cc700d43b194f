// The line's PostgreSQL session where it goes wrong, on a server of the suite's own: a missing
// database or role named as such, the schema's lock held by another session, a server whose
// backend stops answering, an outage that must leave stderr free of the drivers' own words; and
// the line's settings files as the README names them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include <csignal>
#include <future>

#include <fcntl.h>
#include <unistd.h>

#include "PostgresServer.h"
#include "history/HistoryStore.h"
#include "history/JournalledHistory.h"
#include "history/RunJournal.h"
#include "history/sql/PostgresStore.h"
#include "mocks/FakeRunServices.h"
#include "mocks/WaitFor.h"

namespace session_test {

using namespace std::chrono_literals;

DeviceResult device(int position) {
  DeviceResult d;
  d.name = QStringLiteral("Vandrel Marvo");
  d.serial = QStringLiteral("S-%1").arg(position);
  d.driverName = QStringLiteral("tolmu");
  d.deviceIndex = position;
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  return d;
}

void writeRun(JournalledHistory& history) {
  const QList<DeviceResult> devices{device(0)};
  history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"), devices);
  history.endRun(devices);
}

class Session : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new PostgresServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(server->problem().isEmpty()) << server->problem().toStdString();
    database = server->newDatabase(QStringLiteral("session"));
    ASSERT_FALSE(database.isEmpty());
  }
  QString uri(const QString& db) const { return server->uri(db); }
  StoreAddress store() const { return StoreAddress::parse(uri(database)); }
  QString journal() const { return dir.filePath(QStringLiteral("journal")); }
  // The backends of this program on the test's database.
  QList<pid_t> backends() const { return server->programSessions(database); }

  // The first value of `sql` on the test's database; -1 when it cannot be read.
  int count(const QString& sql) const {
    int value = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("count"));
      PostgresStore::configureFor(db, store());
      QSqlQuery query(db);
      if (db.open() && query.exec(sql) && query.next()) value = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return value;
  }

  static inline PostgresServer* server = nullptr;
  QTemporaryDir dir;
  QString database;
};

TEST_F(Session, AMissingDatabaseOrRoleIsNamed) {
  const struct {
    QString address;
    const char* why;
  } cases[] = {
      {uri(QStringLiteral("no_such_history")), "the database does not exist on the server"},
      {uri(database).replace(QStringLiteral("zorva@"), QStringLiteral("no_such_role@")),
       "the server does not let this user in"},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<HistoryStore> store =
        HistoryStore::create(StoreAddress::parse(c.address));
    const HistoryStore::Result result = store->checkWritable();
    EXPECT_EQ(result.kind, HistoryStore::Result::Failed) << c.address.toStdString();
    EXPECT_TRUE(result.why.startsWith(QLatin1StringView(c.why))) << result.why.toStdString();
  }
  // A store that can be written says so, and the write leaves nothing behind.
  const std::unique_ptr<HistoryStore> good = HistoryStore::create(store());
  EXPECT_EQ(good->checkWritable().kind, HistoryStore::Result::Done);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM runs")), 0);
}

// Another session holding the schema's advisory lock, as anyone with the line's role can.
class SchemaLockHolder {
 public:
  explicit SchemaLockHolder(const StoreAddress& address) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name());
    PostgresStore::configureFor(db, address);
    held = db.open() &&
           QSqlQuery(db).exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(0x7a6f7276));
  }
  ~SchemaLockHolder() {
    QSqlDatabase::database(name(), false).close();
    QSqlDatabase::removeDatabase(name());
  }
  bool held = false;

 private:
  static QString name() { return QStringLiteral("lock-holder"); }
};

// The store says it is busy and the writer's end is not held up by the lock.
TEST_F(Session, TheSchemaLockHeldByAnotherSessionDoesNotHang) {
  {
    const SchemaLockHolder holder(store());
    ASSERT_TRUE(holder.held);
    const std::unique_ptr<HistoryStore> held = HistoryStore::create(store());
    const HistoryStore::Result busy = held->checkWritable();
    EXPECT_EQ(busy.kind, HistoryStore::Result::Busy);
    EXPECT_TRUE(busy.why.contains(u"schema lock")) << busy.why.toStdString();

    auto ended = std::async(std::launch::async, [&] {
      JournalledHistory history(store(), journal(), QStringLiteral("b"));
      writeRun(history);
    });
    EXPECT_EQ(ended.wait_for(120s), std::future_status::ready);
    // What could not be written waits for the next start.
    EXPECT_EQ(RunJournal::files(journal()).size(), 1);
  }
  JournalledHistory next(store(), journal(), QStringLiteral("b"));
  FakeRunLock lock;
  next.startUp(lock);
  EXPECT_TRUE(next.waitUntilWritten(60s));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM runs")), 1);
}

// Only a change of the schema takes its lock: a store whose schema is current is written while
// another session holds the lock, so the bench PCs of a line that start at once do not queue.
TEST_F(Session, ACurrentSchemaIsWrittenWhileTheLockIsHeld) {
  ASSERT_EQ(HistoryStore::create(store())->checkWritable().kind, HistoryStore::Result::Done);
  const SchemaLockHolder holder(store());
  ASSERT_TRUE(holder.held);
  EXPECT_EQ(HistoryStore::create(store())->checkWritable().kind, HistoryStore::Result::Done);
  {
    JournalledHistory history(store(), journal(), QStringLiteral("b"));
    writeRun(history);
    EXPECT_TRUE(history.waitUntilWritten(60s));
  }
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM runs")), 1);
}

// A backend that stops answering (SIGSTOP) holds neither a call that is interrupted nor the
// history's end: the writer is broken off at its deadline and the run waits in the journal.
TEST_F(Session, AFrozenServerHoldsNothingUp) {
  std::optional<JournalledHistory> history(std::in_place, store(), journal(), QStringLiteral("b"));
  writeRun(*history);
  ASSERT_TRUE(history->waitUntilWritten(60s));
  const QList<pid_t> frozen = backends();
  ASSERT_FALSE(frozen.isEmpty());
  for (pid_t pid : frozen) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  writeRun(*history);
  auto ended = std::async(std::launch::async, [&] { history.reset(); });
  const bool returned = ended.wait_for(120s) == std::future_status::ready;
  for (pid_t pid : frozen) ::kill(pid, SIGCONT);
  ASSERT_TRUE(returned);
  EXPECT_EQ(RunJournal::files(journal()).size(), 1);

  // The store's own call, broken off from another thread; the store lives on a thread of its own
  // as in the writer.
  std::promise<HistoryStore*> opened;
  std::promise<void> frozenNow;
  auto call = std::async(std::launch::async, [&] {
    const std::unique_ptr<HistoryStore> direct = HistoryStore::create(store());
    const bool open = direct->checkWritable().kind == HistoryStore::Result::Done;
    opened.set_value(open ? direct.get() : nullptr);
    frozenNow.get_future().wait();
    const HistoryStore::Result broken = direct->checkWritable();
    return std::pair{broken.kind, direct->checkWritable().kind};
  });
  HistoryStore* direct = opened.get_future().get();
  const QList<pid_t> again = backends();
  for (pid_t pid : again) ::kill(pid, SIGSTOP);
  frozenNow.set_value();
  const bool answered = call.wait_for(300ms) == std::future_status::ready;
  if (direct != nullptr) direct->interrupt();
  const bool interrupted = call.wait_for(120s) == std::future_status::ready;
  for (pid_t pid : again) ::kill(pid, SIGCONT);
  ASSERT_NE(direct, nullptr);
  ASSERT_FALSE(again.isEmpty());
  EXPECT_FALSE(answered) << "the frozen server answered";
  ASSERT_TRUE(interrupted);
  const auto [broken, later] = call.get();
  EXPECT_EQ(broken, HistoryStore::Result::Unreachable);
  EXPECT_EQ(later, HistoryStore::Result::Unreachable) << "it stays interrupted";
}

// A server that stops answering while the program goes on (its processes frozen, its host
// answering, so no keepalive notices) is said once, and once more when it answers again, with
// the run that waited sent.
TEST_F(Session, AServerThatStopsAnsweringIsSaidOnceAndItsReturnToo) {
  QStringList said;
  JournalledHistory history(store(), journal(), QStringLiteral("b"));
  history.setUnavailableReport([&](const QString& why) { said << why; });
  writeRun(history);
  ASSERT_TRUE(history.waitUntilWritten(60s));
  const QList<pid_t> frozen = backends();
  ASSERT_FALSE(frozen.isEmpty());
  for (pid_t pid : frozen) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  writeRun(history);
  const bool told = waitFor([&] { return !said.isEmpty(); }, 60s);
  for (pid_t pid : frozen) ::kill(pid, SIGCONT);
  ASSERT_TRUE(told);
  EXPECT_TRUE(said.first().contains(u"does not answer")) << said.first().toStdString();
  EXPECT_TRUE(said.first().contains(journal())) << said.first().toStdString();
  ASSERT_TRUE(history.waitUntilWritten(60s));
  ASSERT_TRUE(waitFor([&] { return said.size() >= 2; }, 60s));
  ASSERT_TRUE(waitForEventsPostedSoFar());
  EXPECT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said.last().contains(u"reached again; 1 waiting")) << said.last().toStdString();
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM runs")), 2);
}

// Everything written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(const QString& path) : m_path(path) {
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    const int file =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~StderrCapture() { restore(); }
  QString text() {
    restore();
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  }

 private:
  void restore() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    m_saved = -1;
  }
  QString m_path;
  int m_saved = -1;
};

// The server stopped under a connected writer and started again: the history says so in its own
// words, and neither Qt's nor libpq's text ("QSqlDatabasePrivate::removeDatabase", "FATAL:
// terminating connection") reaches stderr.
TEST_F(Session, AnOutageLeavesNoDriverTextOnStderr) {
  StderrCapture capture(dir.filePath(QStringLiteral("stderr")));
  {
    JournalledHistory history(store(), journal(), QStringLiteral("b"));
    writeRun(history);
    ASSERT_TRUE(history.waitUntilWritten(60s));
    ASSERT_TRUE(server->stop());
    writeRun(history);
    // Long enough for several tries of the writer against the stopped server.
    EXPECT_FALSE(history.waitUntilWritten(5s));
    ASSERT_TRUE(server->start());
    writeRun(history);
    EXPECT_TRUE(history.waitUntilWritten(60s));
  }
  const QString err = capture.text();
  for (const char* driverText : {"QSqlDatabase", "QSqlQuery", "QPSQL", "FATAL", "WARNING:",
                                 "terminating connection", "server closed the connection"})
    EXPECT_FALSE(err.contains(QLatin1StringView(driverText))) << driverText << " in:\n"
                                                              << err.toStdString();
  EXPECT_TRUE(err.contains(u"cannot be written")) << err.toStdString();
}

// The settings files the README names: the user's overrides the system-wide one; the store is the
// line's shared setting, the bench name each PC's own.
TEST(LineSettingsTest, TheReadmesFilesAreRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS"),
                              qgetenv("ZORVAFLASH_HISTORY")};
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
  qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc/xdg")).toLocal8Bit());
  qunsetenv("ZORVAFLASH_HISTORY");
  auto write = [&](const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  };
  const QString system = dir.filePath(QStringLiteral("etc/xdg/Vandrel/zorvaflash.conf"));
  const QString user = dir.filePath(QStringLiteral("home/Vandrel/zorvaflash.conf"));

  EXPECT_EQ(StoreAddress::configured().text, StoreAddress::defaultSqlitePath());
  EXPECT_TRUE(StoreAddress::configured().source.isEmpty());

  write(system, "[history]\ndatabase=postgresql://flasher@db.line.example/zorvaflash\n");
  StoreAddress address = StoreAddress::configured();
  EXPECT_EQ(address.kind, StoreAddress::Postgres);
  EXPECT_EQ(address.host, QStringLiteral("db.line.example"));
  EXPECT_EQ(address.source, system);
  EXPECT_EQ(benchNameSetting().value.toString(), QSysInfo::machineHostName());
  EXPECT_TRUE(benchNameSetting().file.isEmpty());

  write(user, "[bench]\nname=station-3\n");
  EXPECT_EQ(StoreAddress::benchName(), QStringLiteral("station-3"));
  EXPECT_EQ(benchNameSetting().file, user);
  EXPECT_EQ(StoreAddress::configured().source, system) << "the user's file names no store";

  write(user, "[bench]\nname=station-3\n[history]\ndatabase=/srv/own.sqlite\n");
  EXPECT_EQ(StoreAddress::configured().path, QStringLiteral("/srv/own.sqlite"));
  EXPECT_EQ(StoreAddress::configured().source, user);

  // The file name Qt would pick by itself is not read.
  QFile::remove(user);
  write(dir.filePath(QStringLiteral("home/Vandrel/zorvaflash.ini")), "[bench]\nname=wrong\n");
  EXPECT_EQ(StoreAddress::benchName(), QSysInfo::machineHostName());

  const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "ZORVAFLASH_HISTORY"};
  for (int i = 0; i < 3; ++i) saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
}

}  // namespace session_test
