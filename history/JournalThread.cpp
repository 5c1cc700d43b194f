// The journal's thread: one job at a time, in order; the waiting caller's event dispatcher is
// woken after each, so that its wait needs no poll interval.
#include "history/JournalThread.h"

#include <QAbstractEventDispatcher>
#include <QFile>

// Runs posted jobs one by one on a single thread and lets callers wait for them by ticket. A
// ticket is the number of jobs posted so far, and it is reached once as many have run: ticket 3 is
// done when m_written is 3. The mutex guards the queue, both counters and the stop flag; the file
// needs no lock, as only jobs touch it. m_thread is declared last, so the other members exist
// before run() starts.
JournalThread::JournalThread(std::function<void(const QString&)> problem)
    : m_problem(std::move(problem)), m_thread([this] { run(); }) {}

JournalThread::~JournalThread() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

quint64 JournalThread::post(std::function<void()> job) {
  std::lock_guard lock(m_mutex);
  m_jobs.push_back(std::move(job));
  m_changed.notify_all();
  return ++m_posted;
}

bool JournalThread::written(quint64 ticket) {
  std::lock_guard lock(m_mutex);
  return m_written >= ticket;
}

void JournalThread::waitFor(quint64 ticket) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_written >= ticket; });
    return;
  }
  while (!written(ticket)) dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

bool JournalThread::create(const QString& path, const QJsonObject& first, QString* problem) {
  bool created = false;
  QString why;
  // The job writes to this call's locals by reference, which holds only because waitFor() returns
  // after the job has run.
  waitFor(post([&] {
    created = m_file.create(path, &why) && m_file.append(first, &why);
    if (!created) {
      m_file.close();
      QFile::remove(path);  // an empty file, if any: it holds nothing
    }
  }));
  if (!created) *problem = why;
  return created;
}

void JournalThread::append(const QJsonObject& record) {
  post([this, record] {
    QString problem;
    if (m_file.isOpen() && !m_file.append(record, &problem)) {
      m_problem(problem);
      // Once an append fails, later records are dropped, so the file never continues past a gap.
      m_file.close();
    }
  });
}

void JournalThread::waitUntilWritten() {
  quint64 ticket = 0;
  {
    std::lock_guard lock(m_mutex);
    ticket = m_posted;
  }
  waitFor(ticket);
}

void JournalThread::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
      // Stopping counts only when the queue is empty, so jobs already posted still run.
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job();
    {
      std::lock_guard lock(m_mutex);
      // A failed job counts as well; otherwise its waiter would never return.
      ++m_written;
    }
    m_changed.notify_all();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(m_owner))
      dispatcher->wakeUp();
  }
}
