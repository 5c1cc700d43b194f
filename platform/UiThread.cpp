// Blocking cross-thread calls: a queued invocation on the application object, whose completion
// the caller first checks for in a bounded spin, then waits for on a condition variable.
#include "platform/UiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::chrono::microseconds::rep> g_workerSpin{kDefaultSpinWindows.worker.count()};
std::atomic<std::chrono::microseconds::rep> g_uiSpin{kDefaultSpinWindows.ui.count()};

// Lets the other hardware thread of the core run while this one spins.
void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class Completion {
 public:
  void set() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_signalled.notify_one();
  }

  void wait(std::chrono::microseconds spin) {
    const Clock::time_point deadline = Clock::now() + spin;
    do {
      if (m_done.load(std::memory_order_acquire)) return;
      cpuRelax();
    } while (Clock::now() < deadline);
    std::unique_lock lock(m_mutex);
    m_signalled.wait(lock, [this] { return m_done.load(); });
  }

 private:
  std::atomic<bool> m_done{false};
  std::mutex m_mutex;
  std::condition_variable m_signalled;
};

// Held by the posted call; signals when Qt destroys the call: after it has run, or unrun when the
// application discards it, so that the caller never waits for a call that cannot come.
class CompletionSignal {
 public:
  explicit CompletionSignal(std::shared_ptr<Completion> completion)
      : m_completion(std::move(completion)) {}
  CompletionSignal(CompletionSignal&&) = default;
  CompletionSignal& operator=(CompletionSignal&&) = delete;
  ~CompletionSignal() {
    if (m_completion) m_completion->set();
  }

 private:
  std::shared_ptr<Completion> m_completion;
};

}  // namespace

bool isUiThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void runOnUiThread(const std::function<void()>& call) {
  if (isUiThread()) {
    call();
    return;
  }
  // Shared, since the UI thread may still be signalling when the caller has seen the signal.
  auto completion = std::make_shared<Completion>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&call, signal = CompletionSignal(completion)] { call(); },
      Qt::QueuedConnection);
  completion->wait(spinWindows().worker);
}

void wakeUiThread() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread())) dispatcher->wakeUp();
}

SpinWindows spinWindows() {
  return {std::chrono::microseconds(g_workerSpin.load()),
          std::chrono::microseconds(g_uiSpin.load())};
}

void setSpinWindows(SpinWindows windows) {
  g_workerSpin = windows.worker.count();
  g_uiSpin = windows.ui.count();
}
