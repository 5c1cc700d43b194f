// Rebuilds the device list from the channels that the interface-driver library enumerates: one
// row per device that is of a known hardware type and served by one of the flashing libraries.
#pragma once

#include <cstdint>

#include "devices/DeviceListView.h"
#include "devices/DriverLibrary.h"
#include "platform/ScreenCursor.h"

// Picture of the device list for a hardware type code: 0 for any code without its own picture.
int GetDeviceImageIndex(int32_t typeCode);

class DeviceListRebuild {
 public:
  // `doNotUpdateList` is the window's flag, read at every rebuild: while a programming run is in
  // progress it is true and a rebuild request does nothing.
  DeviceListRebuild(DriverLibrary& library, DeviceListView& list, ScreenCursor& cursor,
                    const bool& doNotUpdateList);

  // Drops every row (and so every selection) and lists the devices attached now.
  void UpdateDeviceList();

 private:
  void appendDeviceOfChannel(int32_t channel);

  DriverLibrary& m_library;
  DeviceListView& m_list;
  ScreenCursor& m_cursor;
  const bool& m_doNotUpdateList;
};
