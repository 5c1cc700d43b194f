// The auto-reset event: a signal is kept for a later wait, and one signal wakes one wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/AutoResetEvent.h"

using namespace std::chrono_literals;

TEST(AutoResetEvent, SignalGivenBeforeTheWaitIsKeptForItAndConsumed) {
  AutoResetEvent event;
  event.set();
  EXPECT_TRUE(event.waitFor(0ms));
  EXPECT_FALSE(event.waitFor(0ms));
}

TEST(AutoResetEvent, TwoSignalsWithoutAWaitCountAsOne) {
  AutoResetEvent event;
  event.set();
  event.set();
  EXPECT_TRUE(event.waitFor(0ms));
  EXPECT_FALSE(event.waitFor(20ms));
}

TEST(AutoResetEvent, OneSignalWakesOneOfTwoWaiters) {
  AutoResetEvent event;
  AutoResetEvent woken;
  std::atomic<int> wakeups = 0;
  auto waiter = [&] {
    if (event.waitFor(5s)) {
      ++wakeups;
      woken.set();
    }
  };
  std::thread first(waiter);
  std::thread second(waiter);
  event.set();
  ASSERT_TRUE(woken.waitFor(5s));
  EXPECT_EQ(wakeups.load(), 1);
  event.set();  // releases the other waiter so that both threads end
  first.join();
  second.join();
  EXPECT_EQ(wakeups.load(), 2);
}

TEST(AutoResetEvent, WaitFromAnotherThreadEndsOnTheSignal) {
  AutoResetEvent event;
  std::thread signaller([&] { event.set(); });
  event.wait();
  signaller.join();
  EXPECT_FALSE(event.waitFor(0ms));
}
