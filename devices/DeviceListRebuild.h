// Rebuilds the device list from the channels that the interface-driver library enumerates: one
// row per device that is of a known hardware type and whose driver a flashing library serves.
#pragma once

#include <QList>
#include <QtGlobal>

#include <cstdint>

#include "devices/DeviceRows.h"
#include "devices/DriverLibrary.h"
#include "devices/DriverNames.h"
#include "platform/ScreenCursor.h"

// Picture of the device list for a hardware type code: 0 for any code without its own picture.
int GetDeviceImageIndex(int32_t typeCode);

// What a programming run needs of the rebuild: to hold it for the run's length, to rebuild at
// its end, and to tell whether the devices it was given may have moved meanwhile.
class DeviceListUpdater {
 public:
  virtual ~DeviceListUpdater() = default;
  virtual void UpdateDeviceList() = 0;
  virtual void setDoNotUpdateList(bool on) = 0;
  // How many device changes have been noted so far: it only ever grows, so that every reader
  // can tell for itself whether a change came since the generation it last saw.
  virtual quint64 changeGeneration() const = 0;
  // The generation at which the shown list was read (taken before its reads: a change during
  // them counts as after).
  virtual quint64 shownListGeneration() const = 0;
  // The devices attached now, read as a rebuild reads them, leaving the list as it is.
  virtual QList<DeviceRow> readAttachedDevices() = 0;
};

class DeviceListRebuild : public DeviceListUpdater {
 public:
  // `names` decides which drivers' devices are listed, and under which name.
  DeviceListRebuild(DriverLibrary& library, DeviceRows& list, ScreenCursor& cursor,
                    const DriverNames& names);

  // Drops every row (and so every selection) and lists the devices attached now; does nothing
  // while DoNotUpdateList is set.
  void UpdateDeviceList() override;
  // For the device-change source: a device came or went. The list is not rebuilt here.
  void noteDeviceChange() { ++m_changeGeneration; }
  quint64 changeGeneration() const override { return m_changeGeneration; }
  quint64 shownListGeneration() const override { return m_shownListGeneration; }
  QList<DeviceRow> readAttachedDevices() override;
  // Set by a programming run for its whole length, so that nothing rebuilds the list under it.
  void setDoNotUpdateList(bool on) override { m_doNotUpdateList = on; }
  bool doNotUpdateList() const { return m_doNotUpdateList; }

 private:
  // Restarts the library's enumeration; the number of channels it finds.
  int32_t enumerateChannels();
  // False for a channel that is not listed: a device's second channel, or not one of ours.
  bool readDeviceOfChannel(int32_t channel, DeviceRow& row);

  DriverLibrary& m_library;
  DeviceRows& m_list;
  ScreenCursor& m_cursor;
  const DriverNames& m_names;
  bool m_doNotUpdateList = false;
  quint64 m_changeGeneration = 0;
  quint64 m_shownListGeneration = 0;
};
