// The older flashing library's calls; it knows a device by its index alone.
#include "firmware/FirmwarePackages.h"
#include "programming/FlashLibraryAdapter.h"

namespace {

class DunroLibrary : public FlashLibraryAdapter {
 public:
  void registerOutputCallback(FlashLibraries& libraries,
                              printf_callback_t callback) const override {
    libraries.dunro.register_printf_callback(callback);
  }
  QString findPackage(FlashLibraries& libraries, const DeviceRow& row,
                      const QList<PackageLocation>& packages) const override {
    int32_t value1 = 0, value2 = 0, value3 = 0;
    libraries.dunro.GetEan(row.index, &value1, &value2, &value3);
    for (const PackageLocation& package : packages)
      if (libraries.dunro.matchIni(package.iniPath, value1, value2, value3) == 0)
        return package.tag;
    return FirmwareTag::unknown;
  }
  void selectPackage(FlashLibraries& libraries, const QString& iniName) const override {
    libraries.dunro.SetFilename(iniName);
  }
  int32_t program(FlashLibraries& libraries, const DeviceRow& row) const override {
    return libraries.dunro.DoProgram(row.index);
  }
  void restart(FlashLibraries& libraries, const DeviceRow& row) const override {
    libraries.dunro.cleanup_and_reset(row.index);
  }
};

}  // namespace

const FlashLibraryAdapter& dunroLibrary() {
  static const DunroLibrary library;
  return library;
}
