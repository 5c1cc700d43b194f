// Which flashing library serves a device, decided by its canonical driver name alone.
#pragma once

#include <QString>

enum class DeviceFamily { Newer, Older, None };  // zorva_flash, dunro_flash, neither

inline DeviceFamily familyOf(const QString& driverName) {
  if (driverName == u"tolmi" || driverName == u"tolmir") return DeviceFamily::Newer;
  if (driverName == u"tolmu") return DeviceFamily::Older;
  return DeviceFamily::None;
}
