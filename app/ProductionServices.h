// The real libraries and platform services the wizard works with.
#pragma once

#include "app/WizardServices.h"
#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"
#include "platform/RunLock.h"
#include "platform/ScreenCursor.h"
#include "platform/SleepInhibitor.h"
#include "platform/Tones.h"
#include "programming/SqliteUpdateHistory.h"
#include "programming/UpdateCore.h"

class ProductionServices {
 public:
  UpdateCore& core() { return m_core; }
  WizardServices services() {
    return {m_driver,
            {m_dunro, m_zorva},
            m_folder,
            m_opener,
            m_cursor,
            m_history,
            qEnvironmentVariable("ZORVAFLASH_BENCH")};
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
  UpdateCore m_core{m_driver, {m_dunro, m_zorva}, m_folder,
                    m_tones,  m_cursor,           {m_runLock, m_inhibitor, m_history}};
};
