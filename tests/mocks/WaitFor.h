// Waiting in a test for a condition that the event loop brings about, with a time limit.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <chrono>
#include <climits>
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

// Handles every event posted so far, what they post in turn, and the timers they start at zero:
// a marker posted at the lowest priority arrives only after them, and a second one after the
// timers that came due meanwhile. So a test proves that something those events would do has not
// happened by the order of events, not by waiting for a time.
inline bool waitForEventsPostedSoFar() {
  class Marker : public QObject {
   public:
    bool arrived = false;

   protected:
    bool event(QEvent* event) override {
      if (event->type() != QEvent::User) return QObject::event(event);
      arrived = true;
      return true;
    }
  };
  for (int round = 0; round < 2; ++round) {
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), INT_MIN);
    if (!waitFor([&] { return marker.arrived; })) return false;
  }
  return true;
}
