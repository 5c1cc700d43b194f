// The package tables of the two device families.
#include "firmware/FirmwarePackages.h"

namespace {
// A package in a subfolder: the libraries take the backslash as the folder separator.
PackageLocation inSubfolder(const QString& tag, const QString& iniName) {
  return {tag + u'\\' + iniName, tag};
}
}  // namespace

bool FirmwareTag::isSubfolder(const QString& tag) {
  return tag == mzorva || tag == marvo || tag == marvov2;
}

const QList<PackageLocation>& packageTable(DeviceFamily family) {
  // Order matters: the working folder wins over any subfolder, and "marvo" over "marvov2".
  static const QList<PackageLocation> newer = {
      {FamilyIni::newer, FirmwareTag::currentDir},
      inSubfolder(FirmwareTag::mzorva, FamilyIni::newer),
  };
  static const QList<PackageLocation> older = {
      {FamilyIni::older, FirmwareTag::currentDir},
      inSubfolder(FirmwareTag::marvo, FamilyIni::older),
      inSubfolder(FirmwareTag::marvov2, FamilyIni::older),
  };
  static const QList<PackageLocation> none;
  switch (family) {
    case DeviceFamily::Newer:
      return newer;
    case DeviceFamily::Older:
      return older;
    case DeviceFamily::None:
      break;
  }
  return none;
}
