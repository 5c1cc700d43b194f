// Starting and stopping the test's own PostgreSQL server.
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace {

// Drives a throwaway PostgreSQL server by running its command-line programs as child processes.
// Construction makes the cluster and starts it, and a step that fails leaves its words in
// m_problem and ends the constructor early, so a caller reads problem() before using the server.
// Each program goes through run(), directly or by way of pgCtl() and psql(), and run() reads
// m_asNobody, which therefore has to be settled before initdb.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

}  // namespace

PostgresServer::PostgresServer() {
  if (!m_dir.isValid()) {
    m_problem = QStringLiteral("no temporary folder for the server");
    return;
  }
  if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
    m_problem = QStringLiteral(
                    "the PostgreSQL server is not installed (%1initdb is missing): "
                    "install the package postgresql")
                    .arg(kBin);
    return;
  }
  // The server refuses to run as root.
  m_asNobody = ::geteuid() == 0;
  // QTemporaryDir gives its folder to the current user alone, so nobody could not write there
  // until it owns the folder.
  if (m_asNobody) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr ||
        ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
      m_problem = QStringLiteral("the temporary folder cannot be given to the user nobody");
      return;
    }
  }
  QString output;
  if (!run(kBin + QStringLiteral("initdb"),
           {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
            QStringLiteral("zorva"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
            QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
           &output)) {
    m_problem = QStringLiteral("initdb failed: ") + output;
    return;
  }
  start();
}

PostgresServer::~PostgresServer() {
  // The body runs before m_dir is destroyed, so the data folder still exists here. An immediate
  // stop skips the shutdown checkpoint, which data about to be deleted does not need.
  if (m_running) pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("immediate")});
}

bool PostgresServer::run(const QString& program, const QStringList& arguments,
                         QString* output) const {
  QProcess process;
  // Error text joins the output, so that a failure message carries what the program said.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(m_dir.path());
  if (m_asNobody)
    process.start(
        QStringLiteral("runuser"),
        QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} +
            arguments);
  else
    process.start(program, arguments);
  // Twice the 60 seconds pgCtl() grants, so pg_ctl gives up first and can still report why. A
  // program that never started also gives false.
  const bool ended = process.waitForFinished(120000);
  if (output != nullptr) *output = QString::fromLocal8Bit(process.readAll());
  return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::pgCtl(const QStringList& arguments) {
  QString output;
  const bool done =
      run(kBin + QStringLiteral("pg_ctl"),
          QStringList{QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                      QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60")} +
              arguments,
          &output);
  if (!done) m_problem = QStringLiteral("pg_ctl %1 failed: %2").arg(arguments.first(), output);
  return done;
}

bool PostgresServer::start() {
  // No TCP port: the socket in the test's folder is the only way in, so that tests running at
  // once never meet.
  if (!pgCtl({QStringLiteral("start"), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
              QStringLiteral("-o"),
              QStringLiteral("-k %1 -c listen_addresses= -c fsync=off -c max_connections=60")
                  .arg(m_dir.path())}))
    return false;
  m_running = true;
  // An earlier failed start or stop may have left its words, and problem() must be empty while the
  // server runs.
  m_problem.clear();
  return true;
}

bool PostgresServer::stop() {
  // On failure m_running stays true, so the destructor tries once more.
  if (!pgCtl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")})) return false;
  m_running = false;
  return true;
}

QString PostgresServer::uri(const QString& database) const {
  return QStringLiteral("postgresql://zorva@/") + database + QStringLiteral("?host=") +
         m_dir.path();
}

QString PostgresServer::newDatabase(const QString& prefix) {
  // The number grows even when the creation fails, so no name is tried twice.
  const QString database = prefix + QString::number(++m_databases);
  // On success psql prints the command tag, so empty output means failure. The name is unquoted
  // and the server folds it to lower case: use a lower-case prefix.
  return psql(QStringLiteral("CREATE DATABASE ") + database).isEmpty() ? QString() : database;
}

QString PostgresServer::psql(const QString& sql) const {
  QString output;
  const QString psqlPath = kBin + QStringLiteral("psql");
  if (!run(psqlPath,
           {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-U"), QStringLiteral("zorva"),
            QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-At"),
            QStringLiteral("-c"), sql},
           &output))
    return {};
  return output.trimmed();
}

QList<pid_t> PostgresServer::programSessions(const QString& database) const {
  QList<pid_t> pids;
  for (const QString& pid :
       psql(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '%1' AND "
                           "application_name = 'zorvaflash'")
                .arg(database))
           .split(u'\n', Qt::SkipEmptyParts))
    pids << pid.toInt();
  return pids;
}
