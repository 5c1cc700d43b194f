// The real libraries and platform services the window works with.
#pragma once

#include "app/MainFormServices.h"
#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"
#include "platform/RunLock.h"
#include "platform/ScreenCursor.h"
#include "platform/SleepInhibitor.h"
#include "platform/Tones.h"
#include "programming/SqliteUpdateHistory.h"

class ProductionServices {
 public:
  MainFormServices services() {
    return {m_driver,
            {m_dunro, m_zorva},
            m_tones,
            m_folder,
            m_opener,
            m_cursor,
            qEnvironmentVariable("ZORVAFLASH_BENCH"),
            {m_runLock, m_inhibitor, m_history}};
  }

 private:
  LinkedDriverLibrary m_driver;
  LinkedDunroFlashLibrary m_dunro;
  LinkedZorvaFlashLibrary m_zorva;
  AlsaTones m_tones;
  ProcessCurrentFolder m_folder;
  DesktopDocumentOpener m_opener;
  ApplicationCursor m_cursor;
  LockFileRunLock m_runLock;
  LogindInhibitor m_inhibitor;
  SqliteUpdateHistory m_history;
};
