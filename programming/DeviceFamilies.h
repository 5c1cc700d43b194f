// The registry of device families: which family serves a driver, in the order the families'
// names are tested and their callbacks registered. Nothing outside a family's own file pair
// names a family.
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

  // The families must outlive the registry.
  explicit DeviceFamilies(QList<const DeviceFamily*> families) : m_families(std::move(families)) {}

  const QList<const DeviceFamily*>& all() const { return m_families; }
  // The family serving a canonical driver name; null when none does.
  const DeviceFamily* of(const QString& driverName) const;
  // The first family's answer that is not empty.
  QString canonicalDriverName(QByteArrayView reported) const override;
  // Whether `tag` names a package subfolder of any family (exact comparison).
  bool isPackageFolder(const QString& tag) const;
  // The release-notes caption of a package subfolder; empty for any other tag.
  QString folderCaption(const QString& tag) const;

 private:
  QList<const DeviceFamily*> m_families;
};
