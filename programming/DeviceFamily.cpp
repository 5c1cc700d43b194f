// The name test and the package path rule that every family shares.
#include "programming/DeviceFamily.h"

#include "firmware/FirmwarePackages.h"

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool DriverPrefix::matches(QByteArrayView reported) const {
  if (reported.size() < prefix.size()) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    const char a = reported[i], b = prefix[i];
    if (matching == Qt::CaseSensitive ? a != b : asciiLower(a) != asciiLower(b)) return false;
  }
  return true;
}

QStringList DeviceFamily::driverNames() const {
  QStringList names;
  for (const DriverPrefix& driver : drivers)
    if (!names.contains(driver.canonicalName)) names << driver.canonicalName;
  return names;
}

QList<PackageLocation> DeviceFamily::packages() const {
  QList<PackageLocation> packages{{iniName, FirmwareTag::currentDir, QString()}};
  // The libraries take the backslash as the folder separator.
  for (const PackageFolder& folder : folders)
    packages.append({folder.tag + u'\\' + iniName, folder.tag, folder.caption});
  return packages;
}
