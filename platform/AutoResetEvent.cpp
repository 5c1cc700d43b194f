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
  if (!m_signalled.wait_for(lock, timeout, [this] { return m_set; })) return false;
  m_set = false;
  return true;
}
