// The maker's linked libraries and the services every run holds or writes: what the wizard and
// the command line share, each adding a cursor and tones of its own for its update core.
#pragma once

#include <QString>

#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/RunLock.h"
#include "platform/SleepInhibitor.h"
#include "programming/RunServices.h"
#include "programming/SqliteUpdateHistory.h"

struct LinkedServices {
  FlashLibraries flash() { return {dunro, zorva}; }
  RunServices run() { return {runLock, inhibitor, history}; }
  // Watched for simulated device changes; empty without a simulated bench.
  static QString benchFile() { return qEnvironmentVariable("ZORVAFLASH_BENCH"); }

  LinkedDriverLibrary driver;
  LinkedDunroFlashLibrary dunro;
  LinkedZorvaFlashLibrary zorva;
  ProcessCurrentFolder folder;
  LockFileRunLock runLock;
  LogindInhibitor inhibitor;
  SqliteUpdateHistory history;
};
