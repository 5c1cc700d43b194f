// The real libraries and services the command line works with: those of the wizard, less the
// display (no cursor, no tones: a terminal tool that beeps at each device would surprise).
#pragma once

#include <QString>

#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/RunLock.h"
#include "platform/ScreenCursor.h"
#include "platform/SleepInhibitor.h"
#include "platform/Tones.h"
#include "programming/SqliteUpdateHistory.h"
#include "programming/UpdateCore.h"

class CliServices {
 public:
  UpdateCore& core() { return m_core; }
  FlashLibraries flash() { return {m_dunro, m_zorva}; }
  // Watched for simulated device changes; empty without a simulated bench.
  QString benchFile() const { return qEnvironmentVariable("ZORVAFLASH_BENCH"); }

 private:
  class NoCursor : public ScreenCursor {
   public:
    void showHourglass() override {}
    void showDefault() override {}
  };
  class Silence : public Tones {
   public:
    void beep(int, int) override {}
  };

  LinkedDriverLibrary m_driver;
  LinkedDunroFlashLibrary m_dunro;
  LinkedZorvaFlashLibrary m_zorva;
  Silence m_tones;
  ProcessCurrentFolder m_folder;
  NoCursor m_cursor;
  LockFileRunLock m_runLock;
  LogindInhibitor m_inhibitor;
  SqliteUpdateHistory m_history;
  UpdateCore m_core{m_driver, {m_dunro, m_zorva}, m_folder,
                    m_tones,  m_cursor,           {m_runLock, m_inhibitor, m_history}};
};
