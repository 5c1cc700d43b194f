// Rebuilds the device list from the channels that the interface-driver library enumerates: one
// row per device that is of a known hardware type and whose driver a flashing library serves.
#pragma once

#include <cstdint>

#include "devices/DeviceListView.h"
#include "devices/DriverLibrary.h"
#include "devices/DriverNames.h"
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
  // `names` decides which drivers' devices are listed, and under which name.
  DeviceListRebuild(DriverLibrary& library, DeviceListView& list, ScreenCursor& cursor,
                    const DriverNames& names);

  // Drops every row (and so every selection) and lists the devices attached now; does nothing
  // while DoNotUpdateList is set.
  void UpdateDeviceList() override;
  // Set by a programming run for its whole length, so that nothing rebuilds the list under it.
  void setDoNotUpdateList(bool on) override { m_doNotUpdateList = on; }
  bool doNotUpdateList() const { return m_doNotUpdateList; }

 private:
  void appendDeviceOfChannel(int32_t channel);

  DriverLibrary& m_library;
  DeviceListView& m_list;
  ScreenCursor& m_cursor;
  const DriverNames& m_names;
  bool m_doNotUpdateList = false;
};
