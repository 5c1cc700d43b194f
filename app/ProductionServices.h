// The real libraries and platform services the wizard works with.
#pragma once

#include "app/LoadedLibraries.h"
#include "app/WizardServices.h"
#include "platform/DocumentOpener.h"
#include "platform/ScreenCursor.h"
#include "platform/Tones.h"
#include "programming/LinkedServices.h"
#include "programming/UpdateCore.h"

// Owns the real services for as long as the wizard runs on them; the reference from core() is
// valid only while this object lives.
class ProductionServices {
 public:
  UpdateCore& core() { return m_core; }
  void startHistory() { m_linked.startHistory(); }
  WizardServices services() {
    WizardServices result{
        m_linked.driver,  m_linked.flash(),           m_linked.folder, m_opener, m_cursor,
        m_linked.history, LinkedServices::benchFile()};
    result.libraries = loadedMakerLibraries();
    return result;
  }

 private:
  LinkedServices m_linked;
  AlsaTones m_tones;
  DesktopDocumentOpener m_opener;
  ApplicationCursor m_cursor;
  // Has to stay the last member: its initialiser uses m_linked, m_tones and m_cursor, which must
  // be built before it and, as destruction runs in reverse, are destroyed after it.
  UpdateCore m_core{m_linked.driver, m_linked.flash(), m_linked.folder,
                    m_tones,         m_cursor,         m_linked.run()};
};
