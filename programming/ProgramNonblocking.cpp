// The wait loop: blocks in the event dispatcher, bounded by a 10 ms tick, instead of polling, and
// spins briefly after each event while a worker's output keeps coming.
#include "programming/ProgramNonblocking.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

#include "platform/UiThread.h"
#include "programming/ProgramThread.h"
#include "programming/ProgressLog.h"

namespace {

using namespace std::chrono_literals;

// The dispatcher is used directly rather than through an event loop: a quit request ends every
// running QEventLoop, but not this wait. Deferred deletes are handled by the dispatcher exactly
// as in QCoreApplication::processEvents(), so objects of the handler that started us stay alive.
void handleEventsUntil(const std::function<bool()>& finished) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  // A worker hands its output over with a queued call, which wakes the dispatcher, and wakes
  // it itself at its end; the tick bounds the wait for everything else.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.start(10ms);
  // A worker in a burst of output hands over its next piece within microseconds of the last:
  // handling events without sleeping for a moment after each spares this thread a wake-up.
  const std::chrono::microseconds window = spinWindows().ui;
  auto spinUntil = std::chrono::steady_clock::time_point();
  while (!finished()) {
    const bool spinning = std::chrono::steady_clock::now() < spinUntil;
    if (dispatcher->processEvents(spinning ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents))
      spinUntil = std::chrono::steady_clock::now() + window;
  }
}

}  // namespace

int32_t ProgramNonblocking(TProgramThread& thread, ProgramView& view) {
  view.disableBack();
  view.disableStartUpgrade();
  thread.Resume();
  thread.DoneEvent.wait();  // ready
  thread.StartEvent.set();
  handleEventsUntil([&thread] { return thread.DoneEvent.waitFor(0ms); });
  // The device's last output is shown before the run goes on without handling events.
  if (LogLines* log = mainWindowLog()) log->flush();
  QCoreApplication::processEvents();
  return thread.Status;
}

void waitUntilEnded(TProgramThread& thread) {
  if (!thread.wasStarted()) return;
  thread.cancelStart();
  handleEventsUntil([&thread] { return thread.hasEnded(); });
}

void processPendingMessagesOnce() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
