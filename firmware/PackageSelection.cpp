// Entering the package's folder and naming its INI file to the family's library.
#include "firmware/PackageSelection.h"

#include "firmware/FirmwarePackages.h"

bool applyFirmwareTag(const QString& tag, DeviceFamily family, CurrentFolder& folder,
                      FlashLibraries& libraries) {
  if (family == DeviceFamily::None) return false;
  if (FirmwareTag::isSubfolder(tag))
    folder.set(tag);
  else if (tag != FirmwareTag::currentDir)
    return false;
  if (family == DeviceFamily::Newer)
    libraries.zorva.SetFilenameZorva(FamilyIni::newer);
  else
    libraries.dunro.SetFilename(FamilyIni::older);
  return true;
}
