// Resolution of a device's firmware package: which folder tag its package lies under.
#pragma once

#include <QString>

#include "devices/DeviceRow.h"
#include "firmware/FlashLibraries.h"

// Asks the device's family library for its identity, then tries the family's package INI files
// in order and returns the tag of the first that fits (FirmwareTag::unknown when none does, or
// when the row names no known family; then no library is called). Makes only the identity and
// matching calls: the current folder and the row stay as they are.
QString GetFirmwareDir(const DeviceRow& row, FlashLibraries& libraries);
