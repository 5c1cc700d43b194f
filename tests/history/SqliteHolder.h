// Another program's exclusive transaction on an SQLite file, held by a thread of its own (a
// connection belongs to the thread that made it) until released.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Takes an exclusive SQLite transaction on a second thread and keeps it until release() or
// destruction. The constructor blocks until the thread reports 1 (held) or -1 (failed) in m_held.
// One mutex and one condition variable carry both that report and the release back.
class SqliteHolder {
 public:
  explicit SqliteHolder(const QString& path) {
    m_thread = std::thread([this, path] {
      {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlite-holder"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        const bool held = db.open() && query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::unique_lock lock(m_mutex);
        m_held = held ? 1 : -1;
        m_changed.notify_all();
        // The predicate makes an early release() count, and waiting frees the mutex for the
        // constructor.
        m_changed.wait(lock, [this] { return m_released; });
        query.exec(QStringLiteral("ROLLBACK"));
      }
      // The connection and query must be gone before the name is removed, hence the inner block.
      QSqlDatabase::removeDatabase(QStringLiteral("sqlite-holder"));
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_held != 0; });
  }
  ~SqliteHolder() {
    release();
    m_thread.join();
  }
  SqliteHolder(const SqliteHolder&) = delete;
  SqliteHolder& operator=(const SqliteHolder&) = delete;

  bool held() const { return m_held == 1; }
  void release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_held = 0;
  bool m_released = false;
  std::thread m_thread;
};
