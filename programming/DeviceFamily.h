// One device family: the driver names that mark its devices, where its firmware packages lie,
// and the calls of the flashing library that identifies, programs and restarts them. Each
// family is a file pair of its own and a line in DeviceFamilies.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "devices/DeviceRow.h"
#include "firmware/FlashLibraries.h"
#include "firmware/printf_callback.h"

struct PackageLocation {
  QString iniPath;  // relative to the current folder, backslash-separated as the libraries take it
  QString tag;      // the result when this INI file fits the device
  QString caption;  // a subfolder's release-notes button: the devices its firmware is for
};

// A family holds no state: every library call goes to the family's library among the
// `libraries` it is given, so that tests can hand in recording ones.
class DeviceFamily {
 public:
  virtual ~DeviceFamily() = default;

  // The canonical name for a driver name as the interface driver reports it, when it is one of
  // this family's drivers; empty otherwise.
  virtual QString canonicalDriverName(QByteArrayView reported) const = 0;
  // The canonical names this family serves.
  virtual QStringList driverNames() const = 0;
  // The package INI paths in the order they are tried: the working folder wins over any
  // subfolder. A subfolder's tag is also its name, relative to the working folder.
  virtual const QList<PackageLocation>& packages() const = 0;
  // The bare INI file name that selecting a package passes to the library, whatever the tag.
  virtual QString iniName() const = 0;

  // Hands the library the callback for its output text.
  virtual void registerOutputCallback(FlashLibraries& libraries,
                                      printf_callback_t callback) const = 0;
  // Asks the library for the device's identity, then tries packages() in order; the tag of the
  // first that fits, or FirmwareTag::unknown. The identity call's result is not examined: should
  // it write nothing, the matching calls see zeros.
  virtual QString findPackage(FlashLibraries& libraries, const DeviceRow& row) const = 0;
  // Names iniName() to the library, which looks for it in the current folder.
  virtual void selectPackage(FlashLibraries& libraries) const = 0;
  // The blocking programming call, made on the worker thread; the library's result.
  virtual int32_t program(FlashLibraries& libraries, const DeviceRow& row) const = 0;
  // Lets go of the device and restarts it; the result is not examined.
  virtual void restart(FlashLibraries& libraries, const DeviceRow& row) const = 0;

 protected:
  // Whether `reported` begins with `prefix`, byte for byte.
  static bool startsWithExactly(QByteArrayView reported, QByteArrayView prefix);
  // Whether it does when the case of ASCII letters is ignored.
  static bool startsWithIgnoringAsciiCase(QByteArrayView reported, QByteArrayView prefix);
  // A package in a subfolder of the working folder.
  static PackageLocation inSubfolder(const QString& tag, const QString& iniName,
                                     const QString& caption);
};
