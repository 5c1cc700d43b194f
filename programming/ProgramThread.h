// The worker that runs one blocking programming call of a flashing library while the UI thread
// keeps handling events; started and awaited through two auto-reset events.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/AutoResetEvent.h"

class TProgramThread {
 public:
  // Created suspended: the thread starts on Resume(). `dn` is the driver name for the newer
  // family and empty for the older one; `i` the device index.
  TProgramThread(const QString& dn, int32_t i);
  // Waits for the thread to end; it is never killed. A worker still waiting for its start ends
  // without programming. Destroy a worker whose programming call may still run only after
  // hasEnded(): the call's text hand-over needs the UI thread, which the join would block.
  virtual ~TProgramThread();
  TProgramThread(const TProgramThread&) = delete;
  TProgramThread& operator=(const TProgramThread&) = delete;

  void Resume();
  // Lets a started worker that has not been given its start end without programming; changes
  // nothing once programming has begun.
  void cancelStart();
  bool wasStarted() const { return m_thread.joinable(); }
  bool hasEnded() const { return m_ended.load(); }

  AutoResetEvent StartEvent;
  AutoResetEvent DoneEvent;  // signalled twice: ready, then done
  // The programming call's result; written before *done* is signalled, read after it is seen.
  int32_t Status = 0;
  const int32_t Index;
  const QString DriverName;

 protected:
  virtual void Execute();
  virtual void ProgramBlocking() = 0;

 private:
  std::thread m_thread;
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_ended{false};
};
