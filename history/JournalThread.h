// The run's journal file written on a thread of its own: the caller hands over each record and
// goes on, and waits (handling its events, so that a window keeps repainting) only where a
// record must be on the disk before it goes on, as before a programming call.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "history/RunJournal.h"

class JournalThread {
 public:
  // `problem` hears, on the journal's thread, why a record could not be written.
  explicit JournalThread(std::function<void(const QString&)> problem);
  // Writes what it was handed, then ends.
  ~JournalThread();
  JournalThread(const JournalThread&) = delete;
  JournalThread& operator=(const JournalThread&) = delete;

  // Creates the file `path` and writes `first` to it; waits until both are on the disk (or have
  // failed), handling the caller's events meanwhile. False, with the reason, when they failed.
  bool create(const QString& path, const QJsonObject& first, QString* problem);
  // Appends `record` to the file, if it is open, without waiting.
  void append(const QJsonObject& record);
  // Waits until everything handed over is on the disk (or has failed), handling the caller's
  // events meanwhile.
  void waitUntilWritten();

 private:
  quint64 post(std::function<void()> job);
  bool written(quint64 ticket);
  void waitFor(quint64 ticket);
  void run();

  std::function<void(const QString&)> m_problem;
  QThread* const m_owner = QThread::currentThread();
  // The journal thread's own.
  RunJournal m_file;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  quint64 m_posted = 0;
  quint64 m_written = 0;
  bool m_stopping = false;
  std::thread m_thread;
};
