// An event that wakes one waiter per signal; a signal given while nobody waits is kept for the
// next wait, which then returns at once and consumes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
 public:
  AutoResetEvent() = default;
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void set();
  void wait();
  // Returns true when the event was signalled (and consumes the signal), false on timeout.
  bool waitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex m_mutex;
  std::condition_variable m_signalled;
  bool m_set = false;
};
