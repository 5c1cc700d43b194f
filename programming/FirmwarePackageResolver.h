// The program's package resolver: each device family's identity, matching and selection calls
// on the linked flashing libraries, and the process's current folder.
#pragma once

#include "firmware/FlashLibraries.h"
#include "firmware/PackageResolver.h"
#include "platform/CurrentFolder.h"
#include "programming/DeviceFamilies.h"

class FirmwarePackageResolver : public PackageResolver {
 public:
  FirmwarePackageResolver(FlashLibraries libraries, CurrentFolder& folder,
                          const DeviceFamilies& families = DeviceFamilies::builtIn())
      : m_libraries(libraries), m_folder(folder), m_families(families) {}

  QString resolve(const DeviceRow& row) override;
  bool apply(const DeviceRow& row, const QString& tag) override;
  QString resolveWith(const DeviceRow& row, const DeviceFamily* family) override;
  bool applyWith(const DeviceRow& row, const DeviceFamily* family, const QString& tag) override;
  QString releaseNotesCaption(const QString& tag) const override;

 private:
  FlashLibraries m_libraries;
  CurrentFolder& m_folder;
  const DeviceFamilies& m_families;
};
