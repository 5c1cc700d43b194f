// Selecting a resolved package in its family's flashing library before the device is programmed.
#pragma once

#include <QString>

#include "devices/DeviceFamily.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"

// Applies a tag from GetFirmwareDir for a device of `family`:
// - FirmwareTag::currentDir: selects the family's INI file name (FamilyIni) in the current folder.
// - a subfolder tag ("mzorva", "marvo", "marvov2"): enters that subfolder, relative to the
//   current folder, then selects the bare family INI file name, which the library then finds
//   there. The folder is left changed: recording it beforehand and restoring it afterwards, on
//   every way out, is the caller's job.
// - FirmwareTag::unknown, any other text, or DeviceFamily::None: does nothing.
// Returns whether a package was selected. When the subfolder cannot be entered, the FolderError
// of CurrentFolder::set propagates, the folder is unchanged and no package has been selected.
bool applyFirmwareTag(const QString& tag, DeviceFamily family, CurrentFolder& folder,
                      FlashLibraries& libraries);
