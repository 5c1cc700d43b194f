// The registry of device families: which family serves a driver, and the flashing libraries
// they are served by, in the order the libraries' callbacks are registered. Nothing outside the
// table in DeviceFamilies.cpp names a family.
#pragma once

#include <QList>
#include <QString>

#include <utility>

#include "devices/DriverNames.h"
#include "programming/DeviceFamily.h"

class DeviceFamilies : public DriverNames {
 public:
  // The families this program serves.
  static const DeviceFamilies& builtIn();

  // The families' libraries must outlive the registry.
  explicit DeviceFamilies(QList<DeviceFamily> families);

  const QList<DeviceFamily>& all() const { return m_families; }
  // Each library that serves a family, once, in the order of the families.
  const QList<const FlashLibraryAdapter*>& libraries() const { return m_libraries; }
  // The family serving a canonical driver name; null when none does.
  const DeviceFamily* of(const QString& driverName) const;
  // The canonical name of the longest driver prefix that `reported` begins with; empty when
  // there is none.
  QString canonicalDriverName(QByteArrayView reported) const override;
  // Whether `tag` names a package subfolder of any family (exact comparison).
  bool isPackageFolder(const QString& tag) const;
  // The release-notes caption of a package subfolder; empty for any other tag.
  QString folderCaption(const QString& tag) const;

 private:
  const PackageFolder* folder(const QString& tag) const;

  QList<DeviceFamily> m_families;
  QList<const FlashLibraryAdapter*> m_libraries;
};
