// Package resolution over the two flashing libraries.
#include "firmware/FirmwareDir.h"

#include <cstdint>

#include "devices/DeviceFamily.h"
#include "firmware/FirmwarePackages.h"

QString GetFirmwareDir(const DeviceRow& row, FlashLibraries& libraries) {
  const DeviceFamily family = familyOf(row.driverName);
  const int32_t index = row.index;
  // The identity call's result is not examined: should it write nothing, the matching calls see
  // the zeros set here.
  switch (family) {
    case DeviceFamily::Newer: {
      int32_t value1 = 0, value2 = 0;
      libraries.zorva.GetEanZorva(row.driverName, index, &value1, &value2);
      for (const PackageLocation& package : packageTable(family))
        if (libraries.zorva.matchIniZorva(package.iniPath, value1, value2) == 0) return package.tag;
      break;
    }
    case DeviceFamily::Older: {
      int32_t value1 = 0, value2 = 0, value3 = 0;
      libraries.dunro.GetEan(index, &value1, &value2, &value3);
      for (const PackageLocation& package : packageTable(family))
        if (libraries.dunro.matchIni(package.iniPath, value1, value2, value3) == 0)
          return package.tag;
      break;
    }
    case DeviceFamily::None:
      break;
  }
  return FirmwareTag::unknown;
}
