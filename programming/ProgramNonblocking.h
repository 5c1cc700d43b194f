// Runs one worker to its end on the UI thread of the application while the window keeps
// handling its events.
#pragma once

#include <cstdint>

class TProgramThread;

// What running a worker does to the window.
class ProgramView {
 public:
  virtual ~ProgramView() = default;
  virtual void disableBack() = 0;
  virtual void disableStartUpgrade() = 0;
};

// Disables Back and Start Upgrade (nothing here enables them again), starts the created worker,
// gives it its start once it is ready, and handles events until it is done, each as soon as it
// arrives (a piece of output to append, a repaint, the worker's end). A quit request does not end
// the wait. At the end the worker's output is all on screen. Returns the
// worker's Status; the caller frees the worker.
int32_t ProgramNonblocking(TProgramThread& thread, ProgramView& view);

// For a run cut short: lets a worker that has not been given its start end without programming,
// and handles events until its body has ended, so that it can be freed without blocking.
void waitUntilEnded(TProgramThread& thread);

// Handles the events that are pending, once, without waiting; queued keyboard and mouse input
// is kept for the application's own loop.
void processPendingMessagesOnce();
