// The maker's linked libraries and the services every run holds or writes: what the wizard and
// the command line share, each adding a cursor and tones of its own for its update core.
#pragma once

#include <QString>

#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "history/JournalledHistory.h"
#include "platform/CurrentFolder.h"
#include "platform/RunLock.h"
#include "platform/SleepInhibitor.h"
#include "programming/RunServices.h"

struct LinkedServices {
  FlashLibraries flash() { return {dunro, zorva}; }
  RunServices run() { return {runLock, inhibitor, history}; }
  // Watched for simulated device changes; empty without a simulated bench.
  static QString benchFile() { return qEnvironmentVariable("ZORVAFLASH_BENCH"); }
  // Sends what earlier programs left in the history's journal and settles their runs that never
  // ended; costs nothing when the journal is empty.
  void startHistory() { history.startUp(runLock); }
  // Before the program ends: what the history still has to write and to say.
  void finishHistory() { history.finish(); }

  LinkedDriverLibrary driver;
  LinkedDunroFlashLibrary dunro;
  LinkedZorvaFlashLibrary zorva;
  ProcessCurrentFolder folder;
  LockFileRunLock runLock;
  LazyLogindInhibitor inhibitor;
  JournalledHistory history;
};
