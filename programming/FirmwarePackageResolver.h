// The program's package resolver: the firmware code's resolution and package selection on the
// linked flashing libraries and the process's current folder.
#pragma once

#include "firmware/FlashLibraries.h"
#include "platform/CurrentFolder.h"
#include "programming/PackageResolver.h"

class FirmwarePackageResolver : public PackageResolver {
 public:
  FirmwarePackageResolver(FlashLibraries libraries, CurrentFolder& folder)
      : m_libraries(libraries), m_folder(folder) {}

  QString resolve(const DeviceRow& row) override;
  void apply(const QString& tag, DeviceFamily family) override;

 private:
  FlashLibraries m_libraries;
  CurrentFolder& m_folder;
};
