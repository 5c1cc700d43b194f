// The package tags that every device family shares; each family's own subfolder tags and INI
// paths are in its file pair (programming/DeviceFamilies.h).
#pragma once

#include <QString>

// The place of a device's package: the working folder, a subfolder of it (whose tag is its
// name), or none.
namespace FirmwareTag {
inline const QString currentDir = QStringLiteral("currentdir");
inline const QString unknown = QStringLiteral("unknown");  // no package fits, or no known family
}  // namespace FirmwareTag
