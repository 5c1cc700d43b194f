// Rebuilds the device list from the channels that the interface-driver library enumerates: one
// row per device that is of a known hardware type and served by one of the flashing libraries.
#pragma once

#include <cstdint>

#include "devices/DeviceRows.h"
#include "devices/DriverLibrary.h"
#include "platform/ScreenCursor.h"

// Picture of the device list for a hardware type code: 0 for any code without its own picture.
int GetDeviceImageIndex(int32_t typeCode);

// What a programming run needs of the rebuild: to hold it for the run's length, and to rebuild
// at its end.
class DeviceListUpdater {
 public:
  virtual ~DeviceListUpdater() = default;
  virtual void UpdateDeviceList() = 0;
  virtual void setDoNotUpdateList(bool on) = 0;
};

class DeviceListRebuild : public DeviceListUpdater {
 public:
  DeviceListRebuild(DriverLibrary& library, DeviceRows& list, ScreenCursor& cursor);

  // Drops every row (and so every selection) and lists the devices attached now; does nothing
  // while DoNotUpdateList is set.
  void UpdateDeviceList() override;
  // Set by a programming run for its whole length, so that nothing rebuilds the list under it.
  void setDoNotUpdateList(bool on) override { m_doNotUpdateList = on; }
  bool doNotUpdateList() const { return m_doNotUpdateList; }

 private:
  void appendDeviceOfChannel(int32_t channel);

  DriverLibrary& m_library;
  DeviceRows& m_list;
  ScreenCursor& m_cursor;
  bool m_doNotUpdateList = false;
};
