// What a programming run holds or writes besides the window and the libraries: the lock that
// keeps it the only run on this computer, the inhibitor that keeps the computer awake, and the
// update history.
#pragma once

#include "history/UpdateHistory.h"
#include "platform/RunLock.h"
#include "platform/SleepInhibitor.h"

struct RunServices {
  RunLock& lock;
  SleepInhibitor& inhibitor;
  UpdateHistory& history;
};
