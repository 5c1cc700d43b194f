// Calls onto the UI thread (the thread of the QCoreApplication) from any thread.
#pragma once

#include <functional>

// Runs `call` on the UI thread and returns when it has run: queued and blocking when called from
// another thread, at once when called on the UI thread itself. A queued call that the application
// discards unrun (as at its end) releases its caller as well.
void runOnUiThread(const std::function<void()>& call);

// Makes a UI thread that waits for events return from its wait, from any thread.
void wakeUiThread();

bool isUiThread();
