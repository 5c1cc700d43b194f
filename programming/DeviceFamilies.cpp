// The built-in families, and the questions every family is asked in turn.
#include "programming/DeviceFamilies.h"

#include "firmware/FirmwarePackages.h"
#include "programming/DunroFamily.h"
#include "programming/ZorvaFamily.h"

const DeviceFamilies& DeviceFamilies::builtIn() {
  // Order matters: the newer family's callback is registered first.
  static const DeviceFamilies families({
      &zorvaFamily(),
      &dunroFamily(),
  });
  return families;
}

// The first family in list order that lists the name wins; null when none does.
const DeviceFamily* DeviceFamilies::of(const QString& driverName) const {
  for (const DeviceFamily* family : m_families)
    if (family->driverNames().contains(driverName)) return family;
  return nullptr;
}

// A family must answer with an empty string for a driver not its own: the first non-empty name
// ends the search.
QString DeviceFamilies::canonicalDriverName(QByteArrayView reported) const {
  for (const DeviceFamily* family : m_families) {
    QString name = family->canonicalDriverName(reported);
    if (!name.isEmpty()) return name;
  }
  return {};
}

bool DeviceFamilies::isPackageFolder(const QString& tag) const {
  // Decided before the families are asked, so even a package carrying this tag would not count.
  if (tag == FirmwareTag::currentDir) return false;
  for (const DeviceFamily* family : m_families)
    for (const PackageLocation& package : family->packages())
      if (package.tag == tag) return true;
  return false;
}

// Empty for currentDir and for a tag no family has; if packages share a tag, the first one's
// caption is given.
QString DeviceFamilies::folderCaption(const QString& tag) const {
  if (tag == FirmwareTag::currentDir) return {};
  for (const DeviceFamily* family : m_families)
    for (const PackageLocation& package : family->packages())
      if (package.tag == tag) return package.caption;
  return {};
}
