// The built-in families, and the questions the registry answers over them.
#include "programming/DeviceFamilies.h"

// Holds the table of families and answers questions about it by scanning it in order. The
// constructor derives the library list from the families. A name reported by a driver goes through
// canonicalDriverName() first, and of() then finds the family by the result. The pointers that
// of() and folder() return lead into the registry's own list, so they must not outlive it.
const DeviceFamilies& DeviceFamilies::builtIn() {
  // The newer library comes first: its callback is registered first.
  static const DeviceFamilies families({
      {
          .drivers = {{"tolmir", Qt::CaseSensitive, QStringLiteral("tolmir")},
                      {"tolmi", Qt::CaseInsensitive, QStringLiteral("tolmi")}},
          .iniName = QStringLiteral("zorvaflash.ini"),
          .folders = {{QStringLiteral("mzorva"),
                       QStringLiteral("Vandrel Faldor/Gorvin v2/Nimbet")}},
          .library = &zorvaLibrary(),
      },
      {
          .drivers = {{"tolmu", Qt::CaseInsensitive, QStringLiteral("tolmu")}},
          .iniName = QStringLiteral("dunroflash.ini"),
          // "marvo" is tried before "marvov2".
          .folders = {{QStringLiteral("marvo"),
                       QStringLiteral("Vandrel Marvo/Rastel/Gorvin/Plexo")},
                      {QStringLiteral("marvov2"),
                       QStringLiteral("Vandrel Marvo v2/Plexo Light/Mini Tarn")}},
          .library = &dunroLibrary(),
      },
  });
  return families;
}

DeviceFamilies::DeviceFamilies(QList<DeviceFamily> families) : m_families(std::move(families)) {
  // Iterating as const keeps the QList from detaching, which would copy the families if the caller
  // still shares them.
  for (const DeviceFamily& family : std::as_const(m_families))
    if (!m_libraries.contains(family.library)) m_libraries.append(family.library);
}

// Compares exactly, so a raw name such as "tolmir0" finds nothing here.
const DeviceFamily* DeviceFamilies::of(const QString& driverName) const {
  for (const DeviceFamily& family : m_families)
    for (const DriverPrefix& driver : family.drivers)
      if (driver.canonicalName == driverName) return &family;
  return nullptr;
}

QString DeviceFamilies::canonicalDriverName(QByteArrayView reported) const {
  const DriverPrefix* longest = nullptr;
  // "tolmir0" matches both "tolmir" and "tolmi", and the longer wins; "TOLMIR0" matches only the
  // case-insensitive "tolmi". Between equal lengths the earlier entry stays.
  for (const DeviceFamily& family : m_families)
    for (const DriverPrefix& driver : family.drivers)
      if (driver.matches(reported) && (!longest || driver.prefix.size() > longest->prefix.size()))
        longest = &driver;
  return longest ? longest->canonicalName : QString();
}

// If two families list the same tag, the earlier family's folder is found.
const PackageFolder* DeviceFamilies::folder(const QString& tag) const {
  for (const DeviceFamily& family : m_families)
    for (const PackageFolder& folder : family.folders)
      if (folder.tag == tag) return &folder;
  return nullptr;
}

bool DeviceFamilies::isPackageFolder(const QString& tag) const { return folder(tag) != nullptr; }

QString DeviceFamilies::folderCaption(const QString& tag) const {
  const PackageFolder* found = folder(tag);
  return found ? found->caption : QString();
}
