// Where firmware packages lie: the folder tags, each family's INI file name, and the INI paths
// tried for each family in the order that decides between them.
#pragma once

#include <QList>
#include <QString>

#include "devices/DeviceFamily.h"

// The place of a device's package. The three subfolder tags are also the subfolders' names,
// relative to the working folder.
namespace FirmwareTag {
inline const QString currentDir = QStringLiteral("currentdir");
inline const QString mzorva = QStringLiteral("mzorva");
inline const QString marvo = QStringLiteral("marvo");
inline const QString marvov2 = QStringLiteral("marvov2");
inline const QString unknown = QStringLiteral("unknown");  // no package fits, or no known family

bool isSubfolder(const QString& tag);  // exact comparison
}  // namespace FirmwareTag

// The bare INI file name that package selection passes to a family's library, whatever the tag.
namespace FamilyIni {
inline const QString newer = QStringLiteral("zorvaflash.ini");
inline const QString older = QStringLiteral("dunroflash.ini");
}  // namespace FamilyIni

struct PackageLocation {
  QString iniPath;  // relative to the current folder, backslash-separated as the libraries take it
  QString tag;      // the result when this INI file fits the device
};

// The family's INI paths in the order they are tried; empty for DeviceFamily::None.
const QList<PackageLocation>& packageTable(DeviceFamily family);
