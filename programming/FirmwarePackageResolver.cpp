// Resolution and selection through the family that serves the row's driver.
#include "programming/FirmwarePackageResolver.h"

#include <QCoreApplication>

#include "firmware/FirmwarePackages.h"

QString FirmwarePackageResolver::resolve(const DeviceRow& row) {
  return resolveWith(row, m_families.of(row.driverName));
}

bool FirmwarePackageResolver::apply(const DeviceRow& row, const QString& tag) {
  return applyWith(row, m_families.of(row.driverName), tag);
}

QString FirmwarePackageResolver::resolveWith(const DeviceRow& row, const DeviceFamily* family) {
  return family ? family->findPackage(m_libraries, row) : FirmwareTag::unknown;
}

bool FirmwarePackageResolver::applyWith(const DeviceRow&, const DeviceFamily* family,
                                        const QString& tag) {
  if (family == nullptr) return false;
  if (m_families.isPackageFolder(tag))
    m_folder.set(tag);
  else if (tag != FirmwareTag::currentDir)
    return false;
  family->selectPackage(m_libraries);
  return true;
}

QString FirmwarePackageResolver::releaseNotesCaption(const QString& tag) const {
  if (tag == FirmwareTag::currentDir)
    return QCoreApplication::translate("ReleaseNotes", "Release Notes");
  const QString caption = m_families.folderCaption(tag);
  return caption.isEmpty() ? QCoreApplication::translate("ReleaseNotes", "unknown") : caption;
}
