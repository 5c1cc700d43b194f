// What the wizard and the command line share: the device model, its rebuild, the package
// resolver and the update engine, over one set of libraries and services.
#pragma once

#include "devices/DeviceListRebuild.h"
#include "devices/DeviceModel.h"
#include "devices/DriverLibrary.h"
#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "platform/ScreenCursor.h"
#include "platform/Tones.h"
#include "programming/DeviceFamilies.h"
#include "programming/FirmwarePackageResolver.h"
#include "programming/RunServices.h"
#include "programming/UpdateEngine.h"

struct UpdateCore {
  UpdateCore(DriverLibrary& driver, FlashLibraries flash, CurrentFolder& folder, Tones& tones,
             ScreenCursor& cursor, RunServices run)
      : deviceList(driver, devices, cursor, DeviceFamilies::builtIn()),
        packages(flash, folder),
        engine(deviceList, devices, flash, packages, folder, tones, run) {}

  DeviceModel devices;
  DeviceListRebuild deviceList;
  FirmwarePackageResolver packages;
  UpdateEngine engine;
};
