// Termination signals sent to the test process itself arrive as a Qt signal on this thread and
// end nothing; afterwards the earlier handlers are back; and a process can still be ended as
// the signal would have ended it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>
#include <thread>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TerminationSignals.h"
#include "platform/UiThread.h"

namespace {

using namespace std::chrono_literals;

extern "C" void earlierHandler(int) {}

TEST(TerminationSignals, ArriveOnTheUiThreadWithoutEndingTheProcess) {
  TerminationSignals caught;
  QSignalSpy spy(&caught, &TerminationSignals::received);
  std::vector<bool> onUiThread;
  QObject::connect(&caught, &TerminationSignals::received,
                   [&](int) { onUiThread.push_back(isUiThread()); });

  for (const int number : TerminationSignals::kSignals) {
    SCOPED_TRACE(::strsignal(number));
    spy.clear();
    ASSERT_EQ(::kill(::getpid(), number), 0);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), number);
  }
  // Two at once are both told.
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  ASSERT_TRUE(spy.wait(10000));
  if (spy.size() < 2) {
    ASSERT_TRUE(spy.wait(10000));
  }
  EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
  EXPECT_EQ(spy.at(1).at(0).toInt(), SIGHUP);
  EXPECT_EQ(onUiThread, std::vector<bool>(5, true));
}

// The last check before a programming call does not wait for the event loop: a signal counts
// from the moment a thread has taken it, or while one is held back and still pending, and each
// new object starts without one.
TEST(TerminationSignals, AreSeenBeforeTheEventLoopHasTakenThem) {
  {
    TerminationSignals caught;
    EXPECT_FALSE(TerminationSignals::stopSignalled());
    std::thread other([] { ::raise(SIGTERM); });  // taken on that thread
    other.join();
    EXPECT_TRUE(TerminationSignals::stopSignalled());
    caught.deliverPending();
  }
  TerminationSignals caught;
  EXPECT_FALSE(TerminationSignals::stopSignalled());
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &hup, nullptr), 0);
  ::raise(SIGHUP);
  EXPECT_TRUE(TerminationSignals::stopSignalled());  // pending, no handler has run
  QSignalSpy spy(&caught, &TerminationSignals::received);
  ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &hup, nullptr), 0);  // taken here, now
  caught.deliverPending();
  EXPECT_EQ(spy.size(), 1);
}

TEST(TerminationSignals, TheEarlierHandlersAreBackAfterwards) {
  struct sigaction earlier {};
  earlier.sa_handler = earlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGHUP, &earlier, &saved), 0);
  {
    TerminationSignals caught;
    struct sigaction during {};
    ::sigaction(SIGHUP, nullptr, &during);
    EXPECT_NE(during.sa_handler, earlierHandler);
  }
  struct sigaction after {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, earlierHandler);
  ::sigaction(SIGHUP, &saved, nullptr);
}

// Outside a run the program ends as before: killed by the signal, whatever was installed.
TEST(TerminationSignals, EndAsSignalWouldEndsTheProcessByThatSignal) {
  for (const int number : TerminationSignals::kSignals) {
    SCOPED_TRACE(::strsignal(number));
    const pid_t child = ::fork();
    if (child == 0) {
      // Caught and blocked, as in a program that handles them.
      struct sigaction caught {};
      caught.sa_handler = earlierHandler;
      sigemptyset(&caught.sa_mask);
      ::sigaction(number, &caught, nullptr);
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, number);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
      endAsSignalWould(number);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), number);
  }
}

}  // namespace
