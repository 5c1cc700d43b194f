// Calls onto the UI thread (the thread of the QCoreApplication) from any thread, and the bounded
// spin that spares the two threads a wake-up from sleep for each call.
#pragma once

#include <chrono>
#include <functional>

// Runs `call` on the UI thread and returns when it has run: queued and blocking when called from
// another thread, at once when called on the UI thread itself. A queued call that the application
// discards unrun (as at its end) releases its caller as well.
void runOnUiThread(const std::function<void()>& call);

// Makes a UI thread that waits for events return from its wait, from any thread.
void wakeUiThread();

bool isUiThread();

// Waking a sleeping thread costs tens of microseconds on a virtual machine, more than a call
// itself, so both sides of a burst of calls check for the other without sleeping for a moment.
// `worker`: how long a call from another thread checks for its completion before it sleeps.
// `ui`: how long a UI thread that waits for a worker keeps handling events without sleeping
// after it has handled one. Zero turns a spin off; everything works the same, only slower.
struct SpinWindows {
  std::chrono::microseconds worker;
  std::chrono::microseconds ui;
};
inline constexpr SpinWindows kDefaultSpinWindows{std::chrono::microseconds(100),
                                                 std::chrono::microseconds(50)};
SpinWindows spinWindows();
// For measurements and tests.
void setSpinWindows(SpinWindows windows);
