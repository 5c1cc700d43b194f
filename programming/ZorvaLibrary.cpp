// The newer flashing library's calls; it takes the driver name beside the device index.
#include "firmware/FirmwarePackages.h"
#include "programming/FlashLibraryAdapter.h"

namespace {

class ZorvaLibrary : public FlashLibraryAdapter {
 public:
  void registerOutputCallback(FlashLibraries& libraries,
                              printf_callback_t callback) const override {
    libraries.zorva.register_printf_callback_zorva(callback);
  }
  QString findPackage(FlashLibraries& libraries, const DeviceRow& row,
                      const QList<PackageLocation>& packages) const override {
    int32_t value1 = 0, value2 = 0;
    libraries.zorva.GetEanZorva(row.driverName, row.index, &value1, &value2);
    for (const PackageLocation& package : packages)
      if (libraries.zorva.matchIniZorva(package.iniPath, value1, value2) == 0) return package.tag;
    return FirmwareTag::unknown;
  }
  void selectPackage(FlashLibraries& libraries, const QString& iniName) const override {
    libraries.zorva.SetFilenameZorva(iniName);
  }
  int32_t program(FlashLibraries& libraries, const DeviceRow& row) const override {
    return libraries.zorva.DoProgramZorva(row.driverName, row.index);
  }
  void restart(FlashLibraries& libraries, const DeviceRow& row) const override {
    libraries.zorva.cleanup_and_reset_zorva(row.driverName, row.index);
  }
};

}  // namespace

const FlashLibraryAdapter& zorvaLibrary() {
  static const ZorvaLibrary library;
  return library;
}
