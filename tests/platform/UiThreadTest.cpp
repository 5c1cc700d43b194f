// Calls onto the UI thread: blocking from a worker until the UI thread has run them, immediate
// on the UI thread itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

#include <unistd.h>

#include "platform/UiThread.h"

TEST(UiThread, RunsAtOnceOnTheUiThread) {
  bool ran = false;
  runOnUiThread([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(isUiThread());
}

namespace {

// True once the thread sleeps in the kernel, as a thread waiting for another does.
bool threadSleeps(pid_t thread) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype nameEnd = line.lastIndexOf(')');
  return nameEnd >= 0 && line.size() > nameEnd + 2 && line.at(nameEnd + 2) == 'S';
}

}  // namespace

TEST(UiThread, CallFromAWorkerBlocksUntilTheUiThreadHasRunIt) {
  std::atomic<bool> callRan = false;
  std::atomic<bool> workerReturned = false;
  std::atomic<bool> ranOnUiThread = false;
  std::atomic<bool> returnedBeforeRun = false;
  std::atomic<pid_t> workerThread = 0;
  std::thread worker([&] {
    workerThread = gettid();
    runOnUiThread([&] {
      ranOnUiThread = isUiThread();
      callRan = true;
    });
    returnedBeforeRun = !callRan;
    workerReturned = true;
  });
  // The worker is blocked as long as the UI thread does not process its events: without
  // handling any, wait until the worker either sleeps in its call or has come back from it.
  while (workerThread == 0 || !(threadSleeps(workerThread) || workerReturned))
    std::this_thread::yield();
  EXPECT_FALSE(callRan);
  EXPECT_FALSE(workerReturned);
  QElapsedTimer timer;
  timer.start();
  while (!workerReturned && timer.elapsed() < 5000) QCoreApplication::processEvents();
  worker.join();
  EXPECT_TRUE(ranOnUiThread);
  EXPECT_FALSE(returnedBeforeRun);
}

TEST(UiThread, CallDiscardedUnrunReleasesTheWorker) {
  std::atomic<bool> callRan = false;
  std::atomic<bool> workerReturned = false;
  std::thread worker([&] {
    runOnUiThread([&] { callRan = true; });
    workerReturned = true;
  });
  // As the application discards the events of an object it destroys.
  QElapsedTimer timer;
  timer.start();
  while (!workerReturned && timer.elapsed() < 5000)
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  EXPECT_TRUE(workerReturned);
  EXPECT_FALSE(callRan);
  if (workerReturned)
    worker.join();
  else
    worker.detach();  // still waiting for a call that will never come
}

TEST(UiThread, WakeEndsAnEventWaitOfTheUiThread) {
  std::thread waker([] {
    QThread::msleep(50);
    wakeUiThread();
  });
  QElapsedTimer timer;
  timer.start();
  // Without the wake, this wait would last until some other event arrives.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  waker.join();
  EXPECT_LT(timer.elapsed(), 5000);
}
