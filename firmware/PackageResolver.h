// Where a device's firmware package lies, and selecting it in the flashing library that serves
// the device.
#pragma once

#include <QString>

#include "devices/DeviceRow.h"

// The family that serves a row, as the program's registry of families has it.
struct DeviceFamily;

class PackageResolver {
 public:
  virtual ~PackageResolver() = default;
  // The row's package tag: FirmwareTag::currentDir, a package subfolder's name, or
  // FirmwareTag::unknown when none fits or no flashing library serves the row's driver (then no
  // library is called). Only the identity and matching calls are made: the current folder stays.
  virtual QString resolve(const DeviceRow& row) = 0;
  // For a tag from resolve(): enters the tag's subfolder if it names one, relative to the current
  // folder, then names the family's INI file to its library, which finds it there. The folder is
  // left changed: recording and restoring it is the caller's job. When the subfolder cannot be
  // entered, the FolderError propagates and nothing is selected. Returns whether a package was
  // selected: not for FirmwareTag::unknown, any other text, or a driver no library serves.
  virtual bool apply(const DeviceRow& row, const QString& tag) = 0;
  // resolve() and apply() for a caller that has looked up the row's family already (null when
  // none serves it), so that a run looks it up once per device. By default the row decides.
  virtual QString resolveWith(const DeviceRow& row, const DeviceFamily* family) {
    (void)family;
    return resolve(row);
  }
  virtual bool applyWith(const DeviceRow& row, const DeviceFamily* family, const QString& tag) {
    (void)family;
    return apply(row, tag);
  }
  // The caption of the release-notes button of a tag: "Release Notes" for the working folder,
  // the devices a package subfolder is for, "unknown" for any other text (exact comparison).
  virtual QString releaseNotesCaption(const QString& tag) const = 0;
};
