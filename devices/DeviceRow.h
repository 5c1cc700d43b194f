// One attached device as the device list shows it.
#pragma once

#include <QString>

#include <cstdint>

struct DeviceRow {
  QString caption;      // device name
  int imageIndex = 0;   // picture for the hardware type code
  int32_t index = 0;    // device index: names the device to the flashing libraries
  QString serial;       // serial number, decimal
  QString firmware;     // firmware version text
  QString driverName;   // canonical driver name (DriverNames); never shown
  int32_t channel = 0;  // interface channel number the row was read from

  bool operator==(const DeviceRow&) const = default;
};
