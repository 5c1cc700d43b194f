// Waiting in a test for a condition that the event loop brings about, with a time limit.
#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <chrono>
#include <functional>

// Handles events until `condition` holds; false when it still does not after `timeout`.
inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const QDeadlineTimer deadline(timeout);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}
