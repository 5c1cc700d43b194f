// One flashing library as the program uses it: its output callback, the identity and matching
// calls, package selection, programming and restart. Every family on that library goes through
// the same adapter, so the library's calls are written once.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "devices/DeviceRow.h"
#include "firmware/FlashLibraries.h"
#include "firmware/printf_callback.h"

struct PackageLocation {
  QString iniPath;  // relative to the current folder, backslash-separated as the libraries take it
  QString tag;      // the result when this INI file fits the device
  QString caption;  // a subfolder's release-notes button: the devices its firmware is for
};

// An adapter holds no state: every call goes to its library among the `libraries` it is given,
// so that tests can hand in recording ones.
class FlashLibraryAdapter {
 public:
  virtual ~FlashLibraryAdapter() = default;

  // Hands the library the callback for its output text.
  virtual void registerOutputCallback(FlashLibraries& libraries,
                                      printf_callback_t callback) const = 0;
  // Asks the library for the device's identity, then tries `packages` in order; the tag of the
  // first that fits, or FirmwareTag::unknown. The identity call's result is not examined: should
  // it write nothing, the matching calls see zeros.
  virtual QString findPackage(FlashLibraries& libraries, const DeviceRow& row,
                              const QList<PackageLocation>& packages) const = 0;
  // Names the bare INI file name to the library, which looks for it in the current folder.
  virtual void selectPackage(FlashLibraries& libraries, const QString& iniName) const = 0;
  // The blocking programming call, made on the worker thread; the library's result.
  virtual int32_t program(FlashLibraries& libraries, const DeviceRow& row) const = 0;
  // Lets go of the device and restarts it; the result is not examined.
  virtual void restart(FlashLibraries& libraries, const DeviceRow& row) const = 0;
};

// The older library, libdunro_flash: it knows a device by its index alone.
const FlashLibraryAdapter& dunroLibrary();
// The newer library, libzorva_flash: it takes the driver name beside the device index.
const FlashLibraryAdapter& zorvaLibrary();
