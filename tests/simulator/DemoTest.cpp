// The demo working folder: each demo device fits the packages it is meant to, and every
// package's image has the right checksum.
#include <gmock/gmock.h>

#include <set>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "simulator/core/Package.h"

namespace simtest {
namespace {

// Relative to the demo folder, and written with backslashes as the flashing libraries accept them.
const char* const kNewerLocations[] = {"zorvaflash.ini", "mzorva\\zorvaflash.ini"};
const char* const kOlderLocations[] = {"dunroflash.ini", "marvo\\dunroflash.ini",
                                       "marvov2\\dunroflash.ini"};

class DemoTest : public SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    // Works on a copy inside the test folder, so nothing a test does reaches the demo's own files.
    // The copy is recursive because most packages lie in subfolders.
    std::filesystem::copy(ZORVAFLASH_DEMO_DIR, folder() / "demo",
                          std::filesystem::copy_options::recursive);
    // Package locations are relative, so they resolve only while the demo copy is the current
    // folder.
    std::filesystem::current_path(folder() / "demo");
    ::setenv("ZORVAFLASH_BENCH", (folder() / "demo/bench.ini").c_str(), 1);
  }

  // The package locations that fit the device of that driver and index.
  static std::set<std::string> fittingLocations(const char* driver, int32_t index) {
    // A failed identity lookup returns a set with the text "no identity", which equals none of the
    // expected sets. A device that is absent is thus told apart from one that is present but fits
    // no package, which gives an empty set.
    std::set<std::string> fitting;
    int32_t v1 = 0, v2 = 0, v3 = 0;
    // The older library identifies a device by index alone and gives three values; the newer one
    // also needs the driver name and gives two. Each identity is tried only against locations of
    // its own family.
    if (std::string(driver) == "tolmu") {
      if (GetEan(index, &v1, &v2, &v3) != 0) return {"no identity"};
      for (const char* location : kOlderLocations)
        if (matchIni(location, v1, v2, v3) == 0) fitting.insert(location);
    } else {
      if (GetEanZorva(driver, index, &v1, &v2) != 0) return {"no identity"};
      for (const char* location : kNewerLocations)
        if (matchIniZorva(location, v1, v2) == 0) fitting.insert(location);
    }
    return fitting;
  }
};

TEST_F(DemoTest, DevicesFitTheirPackages) {
  ASSERT_EQ(qelInitializeLibrary(), 0);
  int32_t count = 0;
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  // Counts channels, not devices, so a device with two channels adds two.
  EXPECT_EQ(count, 9);

  // The sets must match exactly: tolmu 2 has to fit both marvo packages, and tolmi 1 has to be
  // found yet fit none.
  const struct {
    const char* driver;
    int32_t index;
    std::set<std::string> fitting;
  } devices[] = {
      {"tolmi", 0, {"zorvaflash.ini"}},
      {"tolmir", 0, {"mzorva\\zorvaflash.ini"}},
      {"tolmu", 0, {"marvo\\dunroflash.ini"}},
      {"tolmu", 1, {"marvov2\\dunroflash.ini"}},
      {"tolmu", 2, {"marvo\\dunroflash.ini", "marvov2\\dunroflash.ini"}},
      {"tolmi", 1, {}},
  };
  for (const auto& d : devices) {
    SCOPED_TRACE(std::string(d.driver) + " " + std::to_string(d.index));
    EXPECT_EQ(fittingLocations(d.driver, d.index), d.fitting);
  }
}

TEST_F(DemoTest, EveryPackageImageIsIntact) {
  // One pass per family, each over all its locations.
  for (const auto& locations :
       {std::vector<const char*>(std::begin(kNewerLocations), std::end(kNewerLocations)),
        std::vector<const char*>(std::begin(kOlderLocations), std::end(kOlderLocations))})
    for (const char* location : locations) {
      SCOPED_TRACE(location);
      const sim::PackageLoad load = sim::loadPackage(location);
      // Stops here on failure, because the image check below needs a loaded package.
      ASSERT_EQ(load.status, sim::PackageStatus::Ok) << load.error;
      size_t size = 0;
      std::string error;
      EXPECT_TRUE(sim::checkImage(load.package, &size, &error)) << error;
      // An image with a right checksum could still be nearly empty; this sets a lower bound of
      // 1024 bytes.
      EXPECT_GE(size, 1024u);
    }
}

}  // namespace
}  // namespace simtest
