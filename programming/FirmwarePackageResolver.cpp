// Forwards to GetFirmwareDir and applyFirmwareTag.
#include "programming/FirmwarePackageResolver.h"

#include "firmware/FirmwareDir.h"
#include "firmware/PackageSelection.h"

QString FirmwarePackageResolver::resolve(const DeviceRow& row) {
  return GetFirmwareDir(row, m_libraries);
}

void FirmwarePackageResolver::apply(const QString& tag, DeviceFamily family) {
  applyFirmwareTag(tag, family, m_folder, m_libraries);
}
