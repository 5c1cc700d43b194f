// The journal folder at its edges, on real SQLite files: thousands of pending journals under a
// low descriptor limit, a damaged file, links, folders and another user's file among them, and a
// run whose first record neither the journal nor the store can take.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <unistd.h>

#include "history/JournalledHistory.h"
#include "history/RunJournal.h"
#include "mocks/FakeRunServices.h"
#include "mocks/WaitFor.h"

namespace journal_test {

using namespace std::chrono_literals;

QJsonObject deviceRow(const QString& serial, const char* outcome) {
  return {{QStringLiteral("device"), QStringLiteral("Vandrel Marvo")},
          {QStringLiteral("serial"), serial},
          {QStringLiteral("device_index"), 0},
          {QStringLiteral("driver"), QStringLiteral("tolmu")},
          {QStringLiteral("firmware_before"), QStringLiteral("1.8.40")},
          {QStringLiteral("package"), QStringLiteral("marvo")},
          {QStringLiteral("outcome"), QString::fromLatin1(outcome)},
          {QStringLiteral("library_code"), 0},
          {QStringLiteral("firmware_after"), QStringLiteral("1.9.2")}};
}

QByteArray line(const QJsonObject& record) {
  return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// The journal file of a finished run of one device, as an ended program leaves it.
QByteArray finishedRun(const QString& id, const QString& serial) {
  return line({{QStringLiteral("seq"), 1},
               {QStringLiteral("kind"), QStringLiteral("begin")},
               {QStringLiteral("run"), id},
               {QStringLiteral("started"), QStringLiteral("2026-03-01T09:30:00Z")},
               {QStringLiteral("folder"), QStringLiteral("/firmware")},
               {QStringLiteral("bench"), QStringLiteral("bench")},
               {QStringLiteral("devices"), QJsonArray{deviceRow(serial, "pending")}}}) +
         line({{QStringLiteral("seq"), 2},
               {QStringLiteral("kind"), QStringLiteral("end")},
               {QStringLiteral("ended"), QStringLiteral("2026-03-01T09:31:00Z")},
               {QStringLiteral("devices"), QJsonArray{deviceRow(serial, "updated")}}});
}

class Journal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(journal()));
  }
  QString store() const { return dir.filePath(QStringLiteral("history.sqlite")); }
  QString journal() const { return dir.filePath(QStringLiteral("journal")); }
  // Writes a journal file named after `id`; its path.
  QString put(const QString& id, const QByteArray& contents, const char* stamp = "20260301T0930") {
    const QString path =
        journal() + u'/' + QString::fromLatin1(stamp) + u'-' + id + QStringLiteral(".journal");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return path;
  }
  QStringList rows(const QString& sql) const {
    QStringList values;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("j"));
      db.setDatabaseName(store());
      if (db.open()) {
        QSqlQuery query(sql, db);
        while (query.next()) values << query.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("j"));
    return values;
  }
  QTemporaryDir dir;
};

// 5,000 pending journals, sent by a start whose process may open 64 files: none is lost, none
// held open, and the start's own run is recorded beside them.
TEST_F(Journal, ThousandsOfJournalsAtALowDescriptorLimitAllArrive) {
  constexpr int kPending = 5000;
  for (int i = 0; i < kPending; ++i) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    put(id, finishedRun(id, QStringLiteral("s%1").arg(i)));
  }
  ASSERT_EQ(RunJournal::files(journal()).size(), kPending);
  QProcess writer;
  writer.setProcessChannelMode(QProcess::ForwardedChannels);
  writer.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("ulimit -n 64 && exec \"$0\" \"$@\""),
       QStringLiteral(ZORVAFLASH_HISTORY_WRITER), store(), journal(), QStringLiteral("bench"),
       QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("startup")});
  ASSERT_TRUE(writer.waitForFinished(600000));
  EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(writer.exitCode(), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM runs WHERE state = 'completed'")),
            QStringList{QString::number(kPending + 1)});
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM updates WHERE outcome = 'updated'")),
            QStringList{QString::number(kPending + 2)});
  EXPECT_TRUE(RunJournal::files(journal()).isEmpty());
}

// What the folder holds besides this user's journals: a file that is no journal is kept aside
// and named; a link, a folder and another user's file are named once and left as they are,
// and the link's target is never written; the good run beside them arrives.
TEST_F(Journal, DamagedFilesLinksAndOtherUsersFilesAreNamedOnceAndLeftAlone) {
  const QString good =
      put(QStringLiteral("good"), finishedRun(QStringLiteral("good"), QStringLiteral("1")));
  const QString damaged = put(
      QStringLiteral("damaged"),
      "{\"seq\":1,\"kind\":\"beg" + finishedRun(QStringLiteral("damaged"), QStringLiteral("2")));
  // An unfinished run's file: a link to it would receive the "interrupted" record.
  const QString target = dir.filePath(QStringLiteral("bashrc"));
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(finishedRun(QStringLiteral("linked"), QStringLiteral("3")).split('\n').first() +
               '\n');
  }
  const QString link = journal() + QStringLiteral("/20260301T0930-link.journal");
  ASSERT_TRUE(QFile::link(target, link));
  const QString folder = journal() + QStringLiteral("/20260301T0930-folder.journal");
  ASSERT_TRUE(QDir().mkpath(folder));
  QString foreign;
  if (::geteuid() == 0) {
    foreign =
        put(QStringLiteral("foreign"), finishedRun(QStringLiteral("foreign"), QStringLiteral("4")));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
  }
  const QByteArray targetBefore = [&] {
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  QStringList said;
  {
    FakeRunLock lock;
    JournalledHistory history(StoreAddress::parse(store()), journal());
    history.setUnavailableReport([&](const QString& why) { said << why; });
    history.startUp(lock);
    ASSERT_TRUE(history.waitUntilWritten(30s));
    // A second scan, as a run's start makes, names nothing again.
    QList<int> marked;
    history.markInterruptedRuns([&](int runs) { marked << runs; });
    ASSERT_TRUE(history.waitUntilWritten(30s));
    ASSERT_TRUE(waitFor([&] { return marked.size() == 1; }));
    QCoreApplication::processEvents();
  }
  auto naming = [&](const QString& path) {
    return std::count_if(said.begin(), said.end(),
                         [&](const QString& s) { return s.contains(path); });
  };
  EXPECT_EQ(naming(damaged), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(QFile::exists(damaged + QStringLiteral(".damaged")));
  EXPECT_FALSE(QFile::exists(damaged));
  EXPECT_EQ(naming(link), 1) << said.join(u'\n').toStdString();
  EXPECT_EQ(naming(folder), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFileInfo(folder).isDir());
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), targetBefore);
  }
  if (!foreign.isEmpty()) {
    EXPECT_EQ(naming(foreign), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(foreign));
  }
  EXPECT_FALSE(QFile::exists(good));
  EXPECT_EQ(rows(QStringLiteral("SELECT uuid FROM runs ORDER BY uuid")),
            QStringList{QStringLiteral("good")});
  if (foreign.isEmpty()) GTEST_SKIP() << "another user's file needs root to be made";
}

// Neither the journal (its folder is a file) nor the store (its folder too) can take the run's
// first record: the run is told so before it programs, with both reasons, and nothing claims
// that its records wait anywhere. With only the journal broken, the store keeps the run.
TEST_F(Journal, ARunNobodyCanRecordIsToldSoBeforeItsFirstWrite) {
  const QString file = dir.filePath(QStringLiteral("file"));
  {
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  QStringList said;
  QString answer;
  {
    JournalledHistory history(StoreAddress::parse(file + QStringLiteral("/history.sqlite")),
                              file + QStringLiteral("/journal"));
    history.setUnavailableReport([&](const QString& why) { said << why; });
    answer = history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {});
    history.endRun({});
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(answer.contains(u"the journal cannot be written")) << answer.toStdString();
  EXPECT_TRUE(answer.contains(u"cannot be created")) << answer.toStdString();
  for (const QString& s : said) EXPECT_FALSE(s.contains(u"wait")) << s.toStdString();

  said.clear();
  {
    JournalledHistory history(StoreAddress::parse(store()), file + QStringLiteral("/journal"));
    history.setUnavailableReport([&](const QString& why) { said << why; });
    EXPECT_EQ(history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/f"), {}),
              QString());
    history.endRun({});
    ASSERT_TRUE(history.waitUntilWritten(30s));
    ASSERT_TRUE(waitFor([&] { return !said.isEmpty(); }));
  }
  EXPECT_TRUE(said.first().startsWith(u"The update history's journal cannot be written"))
      << said.first().toStdString();
  EXPECT_EQ(rows(QStringLiteral("SELECT state FROM runs")),
            QStringList{QStringLiteral("completed")});
}

// Two journal files with one run id, the later with higher seqs that would turn the finished
// run's device back: sent together, the store keeps the first run as it ended.
TEST_F(Journal, AReusedRunIdNeverRewritesAFinishedRun) {
  put(QStringLiteral("first"), finishedRun(QStringLiteral("same"), QStringLiteral("1")),
      "20260301T0930");
  QByteArray later = finishedRun(QStringLiteral("same"), QStringLiteral("1"));
  later.replace("\"seq\":1", "\"seq\":11").replace("\"seq\":2", "\"seq\":12");
  later.replace("\"outcome\":\"updated\"", "\"outcome\":\"programming-failed\"");
  put(QStringLiteral("second"), later, "20260301T0931");
  {
    FakeRunLock lock;
    JournalledHistory history(StoreAddress::parse(store()), journal());
    history.startUp(lock);
    ASSERT_TRUE(history.waitUntilWritten(30s));
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT outcome || ' ' || seq FROM updates")),
            QStringList{QStringLiteral("updated 2")});
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM runs")), QStringList{QStringLiteral("1")});
  EXPECT_TRUE(RunJournal::files(journal()).isEmpty());
}

// history/required is the administrator's: set system-wide it holds, and a user's own settings
// cannot lift it.
TEST_F(Journal, RecordingIsRequiredOnlyBySystemSettings) {
  const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS")};
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("user")).toLocal8Bit());
  qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("system")).toLocal8Bit());
  auto set = [&](const char* scope, bool required) {
    const QString folder = dir.filePath(QLatin1StringView(scope) + QStringLiteral("/Vandrel"));
    QDir().mkpath(folder);
    QSettings(folder + QStringLiteral("/zorvaflash.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("history/required"), required);
  };
  EXPECT_FALSE(StoreAddress::recordRequired());
  set("user", true);
  EXPECT_FALSE(StoreAddress::recordRequired());
  set("system", true);
  set("user", false);
  EXPECT_TRUE(StoreAddress::recordRequired());
  const char* names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
  for (int i = 0; i < 2; ++i) saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
}

// A program killed mid-run: the next start of the command line settles the run and says so
// once, even for `list`, which ends without running an event loop; the start after says nothing.
TEST_F(Journal, TheNextStartSaysOnceThatARunNeverFinished) {
  const QString state = dir.filePath(QStringLiteral("state"));
  QProcess writer;
  writer.start(QStringLiteral(ZORVAFLASH_HISTORY_WRITER),
               {store(), state + QStringLiteral("/zorvaflash/journal"), QStringLiteral("bench"),
                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("begun")});
  ASSERT_TRUE(waitFor(
      [&] {
        writer.waitForReadyRead(50);
        return writer.peek(64).startsWith("paused");
      },
      60s));
  writer.kill();
  ASSERT_TRUE(writer.waitForFinished(30000));

  QStringList told;
  for (int start = 0; start < 2; ++start) {
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("ZORVAFLASH_HISTORY"), store());
    environment.insert(QStringLiteral("ZORVAFLASH_BENCH"), dir.filePath(QStringLiteral("none")));
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ZORVAFLASH_UPDATE), {QStringLiteral("list")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    told << QString::fromUtf8(cli.readAllStandardError());
  }
  EXPECT_EQ(told[0].count(u"never finished"), 1) << told[0].toStdString();
  EXPECT_EQ(told[1].count(u"never finished"), 0) << told[1].toStdString();
  EXPECT_EQ(rows(QStringLiteral("SELECT state FROM runs")),
            QStringList{QStringLiteral("interrupted")});
}

}  // namespace journal_test
