// What the window needs from outside: the maker's libraries and the platform services. Tests
// hand in fakes.
#pragma once

#include <QString>

#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"
#include "platform/ScreenCursor.h"
#include "platform/Tones.h"
#include "programming/RunServices.h"

struct MainFormServices {
  DriverLibrary& driver;
  FlashLibraries flash;
  Tones& tones;
  CurrentFolder& folder;
  DocumentOpener& opener;
  ScreenCursor& cursor;
  QString benchFile;  // watched for simulated device changes; may be empty
  RunServices run;    // run lock, sleep inhibitor, update history
};
