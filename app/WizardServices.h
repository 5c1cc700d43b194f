// What the wizard needs from outside besides the update core: the maker's libraries and the
// platform services. Tests hand in fakes.
#pragma once

#include <QString>
#include <QStringList>

#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "history/UpdateHistory.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"
#include "platform/ScreenCursor.h"

class FirmwareFolder;

struct WizardServices {
  DriverLibrary& driver;
  FlashLibraries flash;
  CurrentFolder& folder;
  DocumentOpener& opener;
  ScreenCursor& cursor;
  UpdateHistory& history;
  QString benchFile;  // watched for simulated device changes; may be empty
  // The folder the wizard works in, when the user may choose another; null keeps the one the
  // process started in.
  FirmwareFolder* firmwareFolder = nullptr;
  // The maker's libraries as the dynamic loader found them, named where no device is listed.
  QStringList libraries{};
};
