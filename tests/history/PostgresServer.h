// A PostgreSQL server of the test's own, in a temporary folder: made with initdb, started and
// stopped with pg_ctl (as an unprivileged user when the test runs as root), reached through a
// socket in that folder only, and stopped when the object goes, whatever happened.
#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class PostgresServer {
 public:
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Empty when the server runs; else why it does not, in words for the test's failure.
  const QString& problem() const { return m_problem; }
  bool start();
  bool stop();
  // postgresql://zorva@/postgres?host=<socket folder>, or the same for `database`.
  QString uri(const QString& database = QStringLiteral("postgres")) const;
  // Makes a database of its own for one test, `<prefix><n>`; its name, or empty on failure.
  QString newDatabase(const QString& prefix);
  // Runs `sql` through psql on the server; its output, or empty on failure.
  QString psql(const QString& sql) const;
  // The server's processes that serve the program's sessions on `database`.
  QList<pid_t> programSessions(const QString& database) const;

 private:
  bool pgCtl(const QStringList& arguments);
  bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

  QTemporaryDir m_dir;
  QString m_problem;
  bool m_running = false;
  bool m_asNobody = false;
  int m_databases = 0;
};
