// The older family's names, packages and library calls; its library knows a device by its
// index alone.
#include "programming/DunroFamily.h"

#include "firmware/FirmwarePackages.h"

namespace {

const QString kTolmu = QStringLiteral("tolmu");
const QString kIniName = QStringLiteral("dunroflash.ini");

class DunroFamily : public DeviceFamily {
 public:
  QString canonicalDriverName(QByteArrayView reported) const override {
    // Only the beginning counts, so "TOLMU2" also becomes "tolmu"; a name shorter than the prefix
    // gives the empty text that means it belongs to another family or none.
    return startsWithIgnoringAsciiCase(reported, "tolmu") ? kTolmu : QString();
  }
  QStringList driverNames() const override { return {kTolmu}; }
  // Built on the first call and kept, so the returned reference stays valid. The list order is the
  // priority findPackage follows.
  const QList<PackageLocation>& packages() const override {
    // "marvo" is tried before "marvov2".
    static const QList<PackageLocation> packages = {
        {kIniName, FirmwareTag::currentDir, QString()},
        inSubfolder(QStringLiteral("marvo"), kIniName,
                    QStringLiteral("Vandrel Marvo/Rastel/Gorvin/Plexo")),
        inSubfolder(QStringLiteral("marvov2"), kIniName,
                    QStringLiteral("Vandrel Marvo v2/Plexo Light/Mini Tarn")),
    };
    return packages;
  }
  QString iniName() const override { return kIniName; }

  void registerOutputCallback(FlashLibraries& libraries,
                              printf_callback_t callback) const override {
    libraries.dunro.register_printf_callback(callback);
  }
  QString findPackage(FlashLibraries& libraries, const DeviceRow& row) const override {
    // Zeroed first, so that matchIni never reads indeterminate values if GetEan writes nothing.
    int32_t value1 = 0, value2 = 0, value3 = 0;
    libraries.dunro.GetEan(row.index, &value1, &value2, &value3);
    // A matchIni result of 0 means a fit and ends the search: when both the working folder and
    // "marvo" fit, FirmwareTag::currentDir is returned.
    for (const PackageLocation& package : packages())
      if (libraries.dunro.matchIni(package.iniPath, value1, value2, value3) == 0)
        return package.tag;
    return FirmwareTag::unknown;
  }
  // The name carries no folder, so the current folder must already be the package's own when this
  // is called.
  void selectPackage(FlashLibraries& libraries) const override {
    libraries.dunro.SetFilename(kIniName);
  }
  int32_t program(FlashLibraries& libraries, const DeviceRow& row) const override {
    return libraries.dunro.DoProgram(row.index);
  }
  void restart(FlashLibraries& libraries, const DeviceRow& row) const override {
    libraries.dunro.cleanup_and_reset(row.index);
  }
};

}  // namespace

// One shared instance is enough because the family has no state. It is created on first use and
// lives until the program exits, as a registry holding its address requires.
const DeviceFamily& dunroFamily() {
  static const DunroFamily family;
  return family;
}
