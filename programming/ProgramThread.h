// The worker that runs one blocking programming call of a flashing library while the UI thread
// keeps handling events; started and awaited through two auto-reset events.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/AutoResetEvent.h"

class ProgramThread {
 public:
  // Created suspended: the thread starts on Resume(), and makes the call `program` once given its
  // start.
  explicit ProgramThread(std::function<int32_t()> program);
  // Waits for the thread to end; it is never killed. A worker still waiting for its start ends
  // without programming. Destroy a worker whose programming call may still run only after
  // hasEnded(): the call's text hand-over needs the UI thread, which the join would block.
  ~ProgramThread();
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  void Resume();
  // The handshake: the started worker says it is ready, is given its start, and says it is done.
  void waitUntilReady();
  void giveStart();
  // Whether the worker has said it is done, waiting at most `timeout`; stays true once seen.
  bool waitUntilDone(std::chrono::milliseconds timeout);
  // The programming call's result; read it once waitUntilDone() was true.
  int32_t result() const { return m_result; }

  // Lets a started worker that has not been given its start end without programming; changes
  // nothing once programming has begun.
  void cancelStart();
  bool wasStarted() const { return m_thread.joinable(); }
  bool hasEnded() const { return m_ended.load(); }

 private:
  void execute();

  std::function<int32_t()> m_program;
  AutoResetEvent m_start;
  AutoResetEvent m_done;  // signalled twice: ready, then done
  bool m_doneSeen = false;
  // Written before *done* is signalled, read after it is seen.
  int32_t m_result = 0;
  std::thread m_thread;
  std::atomic<bool> m_cancelled{false};
  std::atomic<bool> m_ended{false};
};
