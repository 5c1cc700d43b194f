// One device family as data: the driver names that mark its devices, where its firmware
// packages lie, and the flashing library that identifies, programs and restarts them. The
// built-in families are one table in DeviceFamilies.cpp.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "programming/FlashLibraryAdapter.h"

// A driver name as the interface driver reports it begins with `prefix`; the device is then
// listed under `canonicalName`. Of all the families' prefixes that a name begins with, the
// longest decides.
struct DriverPrefix {
  QByteArray prefix;
  Qt::CaseSensitivity matching = Qt::CaseInsensitive;  // case of ASCII letters only
  QString canonicalName;

  bool matches(QByteArrayView reported) const;
};

// A package subfolder of the working folder; its name is also its tag.
struct PackageFolder {
  QString tag;
  QString caption;  // its release-notes button: the devices its firmware is for
};

struct DeviceFamily {
  QList<DriverPrefix> drivers;
  QString iniName;  // the bare INI file name that selecting a package passes to the library
  QList<PackageFolder> folders;  // tried in this order, after the working folder
  const FlashLibraryAdapter* library = nullptr;

  // The canonical names this family serves.
  QStringList driverNames() const;
  // The package INI paths in the order they are tried: the working folder wins over any
  // subfolder.
  QList<PackageLocation> packages() const;

  QString findPackage(FlashLibraries& libraries, const DeviceRow& row) const {
    return library->findPackage(libraries, row, packages());
  }
  void selectPackage(FlashLibraries& libraries) const {
    library->selectPackage(libraries, iniName);
  }
  int32_t program(FlashLibraries& libraries, const DeviceRow& row) const {
    return library->program(libraries, row);
  }
  void restart(FlashLibraries& libraries, const DeviceRow& row) const {
    library->restart(libraries, row);
  }
};
