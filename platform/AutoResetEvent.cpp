// Auto-reset event on a mutex and a condition variable.
#include "platform/AutoResetEvent.h"

void AutoResetEvent::set() {
  {
    std::lock_guard lock(m_mutex);
    m_set = true;
  }
  m_signalled.notify_one();
}

void AutoResetEvent::wait() {
  std::unique_lock lock(m_mutex);
  m_signalled.wait(lock, [this] { return m_set; });
  m_set = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  if (!m_set) {
    // Only a look: the condition variable would put the thread to sleep even for a zero timeout,
    // until the kernel's timer fires, tens of microseconds later.
    if (timeout <= std::chrono::milliseconds::zero()) return false;
    if (!m_signalled.wait_for(lock, timeout, [this] { return m_set; })) return false;
  }
  m_set = false;
  return true;
}
