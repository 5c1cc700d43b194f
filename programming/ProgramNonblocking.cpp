// The wait loop: blocks in the event dispatcher until an event comes, without a poll interval.
#include "programming/ProgramNonblocking.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "platform/UiThread.h"
#include "programming/ProgramThread.h"

namespace {

using namespace std::chrono_literals;

// The dispatcher is used directly rather than through an event loop: a quit request ends every
// running QEventLoop, but not this wait. Deferred deletes are handled by the dispatcher exactly
// as in QCoreApplication::processEvents(), so objects of the handler that started us stay alive.
// A worker's hand-over of output is a queued call and its end a wake-up, so each wakes the wait.
void handleEventsUntil(const std::function<bool()>& finished,
                       QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  while (!finished()) dispatcher->processEvents(flags | QEventLoop::WaitForMoreEvents);
}

}  // namespace

int32_t ProgramNonblocking(ProgramThread& thread) {
  thread.Resume();
  thread.waitUntilReady();
  thread.giveStart();
  handleEventsUntil([&thread] { return thread.waitUntilDone(0ms); });
  return thread.result();
}

void waitUntilEnded(ProgramThread& thread) {
  if (!thread.wasStarted()) return;
  thread.cancelStart();
  handleEventsUntil([&thread] { return thread.hasEnded(); });
}

void runNonblocking(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::exception_ptr error;
  std::thread thread([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    wakeUiThread();
  });
  // A click meanwhile waits: the run's step is not cut in two by the window's reaction to it.
  handleEventsUntil([&done] { return done.load(); }, QEventLoop::ExcludeUserInputEvents);
  thread.join();
  if (error) std::rethrow_exception(error);
}

void processPendingMessagesOnce() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
