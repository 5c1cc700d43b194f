// Where a device's firmware package lies, and selecting it in the family's flashing library.
#pragma once

#include <QString>

#include "devices/DeviceFamily.h"
#include "devices/DeviceRow.h"

class PackageResolver {
 public:
  virtual ~PackageResolver() = default;
  // The row's firmware directory tag: "currentdir", "mzorva", "marvo", "marvov2" or "unknown".
  virtual QString resolve(const DeviceRow& row) = 0;
  // For a known tag: enters the tag's subfolder if it names one (throwing FolderError when that
  // fails), then selects the family's package file in its library.
  virtual void apply(const QString& tag, DeviceFamily family) = 0;
};
