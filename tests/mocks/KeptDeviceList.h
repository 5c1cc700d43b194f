// The device list's rebuild as a run sees it, for runs that need nothing of it: the list is kept
// as it is, and no device ever changed.
#pragma once

#include "devices/DeviceListRebuild.h"

class KeptDeviceList : public DeviceListUpdater {
 public:
  void UpdateDeviceList() override {}
  void setDoNotUpdateList(bool) override {}
  quint64 changeGeneration() const override { return 0; }
  quint64 shownListGeneration() const override { return 0; }
  QList<DeviceRow> readAttachedDevices() override { return {}; }
};
