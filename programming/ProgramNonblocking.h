// Runs one worker to its end on the UI thread of the application while the application keeps
// handling its events.
#pragma once

#include <cstdint>
#include <functional>

class ProgramThread;

// Starts the created worker, gives it its start once it is ready, and handles events until it is
// done, each as soon as it arrives (a piece of output to take, a repaint, the worker's end). A
// quit request does not end the wait. Returns the worker's result; the caller frees the worker.
int32_t ProgramNonblocking(ProgramThread& thread);

// For a run cut short: lets a worker that has not been given its start end without programming,
// and handles events until its body has ended, so that it can be freed without blocking.
void waitUntilEnded(ProgramThread& thread);

// Runs `work` on a thread of its own and handles events until it has returned, as
// ProgramNonblocking does for a worker: for work on the UI thread's behalf that may take longer
// than a frame. The window repaints meanwhile; keyboard and mouse input waits until `work` has
// returned. An exception of `work` is thrown here.
void runNonblocking(const std::function<void()>& work);

// Handles the events that are pending, once, without waiting; queued keyboard and mouse input
// is kept for the application's own loop.
void processPendingMessagesOnce();
