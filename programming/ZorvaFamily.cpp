// The newer family's names, packages and library calls; its library takes the driver name
// beside the device index.
#include "programming/ZorvaFamily.h"

#include "firmware/FirmwarePackages.h"

namespace {

// Maps reported driver names to two canonical ones, finds the package that matches a device, and
// forwards programming and restarting to the `zorva` library. Both packages share one ini name and
// selectPackage() passes it without a folder, so the working folder decides which package is
// meant.
const QString kTolmi = QStringLiteral("tolmi");
const QString kTolmir = QStringLiteral("tolmir");
const QString kIniName = QStringLiteral("zorvaflash.ini");

class ZorvaFamily : public DeviceFamily {
 public:
  // Only the beginning of the name is compared: "tolmir0" gives "tolmir", "TOLMIR0" fails the
  // exact test and gives "tolmi", and a name with neither beginning gives an empty string.
  QString canonicalDriverName(QByteArrayView reported) const override {
    // The exact "tolmir" test comes first, since such a name also passes the case-blind one.
    if (startsWithExactly(reported, "tolmir")) return kTolmir;
    if (startsWithIgnoringAsciiCase(reported, "tolmi")) return kTolmi;
    return {};
  }
  QStringList driverNames() const override { return {kTolmi, kTolmir}; }
  const QList<PackageLocation>& packages() const override {
    static const QList<PackageLocation> packages = {
        {kIniName, FirmwareTag::currentDir, QString()},
        inSubfolder(QStringLiteral("mzorva"), kIniName,
                    QStringLiteral("Vandrel Faldor/Gorvin v2/Nimbet")),
    };
    return packages;
  }
  QString iniName() const override { return kIniName; }

  void registerOutputCallback(FlashLibraries& libraries,
                              printf_callback_t callback) const override {
    libraries.zorva.register_printf_callback_zorva(callback);
  }
  QString findPackage(FlashLibraries& libraries, const DeviceRow& row) const override {
    int32_t value1 = 0, value2 = 0;
    libraries.zorva.GetEanZorva(row.driverName, row.index, &value1, &value2);
    // A result of 0 means a match and the first match wins, so the order of packages() puts the
    // current folder's ini before the one in the subfolder.
    for (const PackageLocation& package : packages())
      if (libraries.zorva.matchIniZorva(package.iniPath, value1, value2) == 0) return package.tag;
    return FirmwareTag::unknown;
  }
  void selectPackage(FlashLibraries& libraries) const override {
    libraries.zorva.SetFilenameZorva(kIniName);
  }
  // UpdateEngine makes this call on its worker thread and takes 0 as success; another code keeps
  // the later devices from being programmed.
  int32_t program(FlashLibraries& libraries, const DeviceRow& row) const override {
    return libraries.zorva.DoProgramZorva(row.driverName, row.index);
  }
  void restart(FlashLibraries& libraries, const DeviceRow& row) const override {
    libraries.zorva.cleanup_and_reset_zorva(row.driverName, row.index);
  }
};

}  // namespace

const DeviceFamily& zorvaFamily() {
  static const ZorvaFamily family;
  return family;
}
