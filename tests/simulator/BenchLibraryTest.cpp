// The bench's `library` key: a device given to a flashing library is found by that library
// under its own driver name, beside the devices whose library comes from the driver name.
#include <gmock/gmock.h>

#include <cstring>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "simulator/core/Bench.h"

namespace simtest {
namespace {

using testing::HasSubstr;
using testing::Not;

// Follows a bench from its text to the devices that the flashing calls reach. Each case writes
// bench.ini, calls the flashing libraries by driver name or index, and reads the file back to see
// which device changed. Programming takes three calls in order: SetFilenameZorva chooses the
// package, DoProgramZorva leaves its firmware pending on the device, and cleanup_and_reset_zorva
// makes it current. The last case also gives bench texts straight to the parser, to pin down which
// ones are refused and with what message.
class BenchLibraryTest : public SimulatorTest {
 protected:
  // A tolmi device and a tolmix device of the newer library, both at index 0, each with a
  // package of its own.
  void SetUp() override {
    // Must come first: it makes the folder that the bench and the packages are written into.
    SimulatorTest::SetUp();
    useBench(device("compact", "tolmi", 0, "7301 2") +
             device("mix", "tolmix", 0, "7501 1", "library = zorva\nserial = 2000\n"));
    // Each package lists the EAN of just one of the two devices, so a call that reached the wrong
    // device would be refused or show on the bench.
    writePackage("compact/zorvaflash.ini", "zorva", "5 0 0 2", {"7301 2"});
    writePackage("mix/tolmixflash.ini", "zorva", "9 0 0 3", {"7501 1"});
  }

  // Parses the file afresh instead of asking a library, so it sees what was really stored. With
  // `pending` set, nullopt means either no pending firmware or no such device; without it, only
  // that the bench or section was not found.
  std::optional<sim::Firmware> onBench(const std::string& section, bool pending) const {
    const auto bench = sim::parseBench(read("bench.ini"), nullptr);
    const sim::Device* device = bench ? bench->find(section) : nullptr;
    if (!device) return std::nullopt;
    return pending ? device->pending : std::optional(device->firmware);
  }

  // Empty when the call fails. The outputs start at -7, so a call that succeeds without writing
  // them does not pass for a right answer.
  static std::vector<int32_t> eanZorva(const char* driver, int32_t index) {
    int32_t v1 = -7, v2 = -7;
    if (GetEanZorva(driver, index, &v1, &v2) != 0) return {};
    return {v1, v2};
  }

  // The length is bounded by the buffer, so a name filling all 65 bytes without a terminator is
  // still read within it.
  static std::string driverOf(int32_t channel) {
    char name[65] = {};
    if (qelGetChannelData(channel, 27, name, sizeof name) != 0) return "?";
    return std::string(name, strnlen(name, sizeof name));
  }
};

TEST_F(BenchLibraryTest, TwoDriversOfTheNewerLibraryShareAnIndex) {
  const sim::BenchLoad load = sim::loadBench(benchFile());
  ASSERT_TRUE(load.ok) << load.error;
  ASSERT_EQ(qelInitializeLibrary(), 0);
  int32_t count = 0;
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(driverOf(0), "tolmi");
  EXPECT_EQ(driverOf(1), "tolmix");

  // Both devices have index 0, so only the driver name can tell them apart; it is matched in any
  // case. Index 1 has no device and gives an empty result.
  EXPECT_EQ(eanZorva("tolmix", 0), (std::vector<int32_t>{7501, 1}));
  EXPECT_EQ(eanZorva("TolMix", 0), (std::vector<int32_t>{7501, 1}));
  EXPECT_EQ(eanZorva("tolmi", 0), (std::vector<int32_t>{7301, 2}));
  EXPECT_EQ(eanZorva("tolmix", 1), std::vector<int32_t>{});
  EXPECT_EQ(eanZorva("tolmix2", 0), (std::vector<int32_t>{7301, 2}));  // a tolmi name, by default

  // The backslash is part of the test: the package was written as mix/tolmixflash.ini and must be
  // found under this spelling.
  ASSERT_EQ(SetFilenameZorva("mix\\tolmixflash.ini"), 0);
  ASSERT_EQ(DoProgramZorva("tolmix", 0), 0);
  EXPECT_THAT(printedText(), HasSubstr("Device: Vandrel mix, serial 2000"));
  // After programming, 9 0 0 3 is only pending; the reset below moves it to the current firmware.
  // The compact device keeps 1 0 0 1 throughout.
  EXPECT_EQ(onBench("mix", true), (sim::Firmware{9, 0, 0, 3}));
  EXPECT_EQ(onBench("compact", true), std::nullopt);
  ASSERT_EQ(cleanup_and_reset_zorva("tolmix", 0), 0);
  EXPECT_EQ(onBench("mix", false), (sim::Firmware{9, 0, 0, 3}));
  EXPECT_EQ(onBench("compact", false), (sim::Firmware{1, 0, 0, 1}));

  // The tolmix package does not fit the tolmi device, and the tolmi call reaches only that one.
  EXPECT_NE(DoProgramZorva("tolmi", 0), 0);
  EXPECT_THAT(printedText(), HasSubstr("does not fit Vandrel compact"));
  // Replaces the package chosen before, which the tolmi device has just refused.
  ASSERT_EQ(SetFilenameZorva("compact\\zorvaflash.ini"), 0);
  ASSERT_EQ(DoProgramZorva("tolmi", 0), 0);
  ASSERT_EQ(cleanup_and_reset_zorva("tolmi", 0), 0);
  EXPECT_EQ(onBench("compact", false), (sim::Firmware{5, 0, 0, 2}));
  EXPECT_EQ(onBench("mix", false), (sim::Firmware{9, 0, 0, 3}));
}

// Unplugged, the tolmix device is missing: its calls never fall to the tolmi device at its index.
TEST_F(BenchLibraryTest, AnUnpluggedDeclaredDriverReachesNoOtherDevice) {
  useBench(device("compact", "tolmi", 0, "7301 2") +
           device("mix", "tolmix", 0, "7501 1", "library = zorva\nplugged = no\n"));
  EXPECT_EQ(eanZorva("tolmix", 0), std::vector<int32_t>{});
  // This package fits the plugged tolmi device, so if the tolmix call fell through to it,
  // programming would succeed and leave a pending firmware there.
  ASSERT_EQ(SetFilenameZorva("compact\\zorvaflash.ini"), 0);
  EXPECT_NE(DoProgramZorva("tolmix", 0), 0);
  EXPECT_THAT(printedText(), HasSubstr("Error: no tolmix device with index 0 is connected."));
  EXPECT_NE(cleanup_and_reset_zorva("tolmix", 0), 0);
  EXPECT_EQ(onBench("compact", true), std::nullopt);
  // Shows that the bench itself loaded: the failures above come from the missing device, not from
  // an unreadable bench.
  EXPECT_EQ(eanZorva("tolmi", 0), (std::vector<int32_t>{7301, 2}));
}

// Here the driver names mislead on purpose: the declared library decides, and a vdcan device
// without one belongs to neither library.
TEST_F(BenchLibraryTest, EachLibraryFindsOnlyItsOwnDevices) {
  useBench(device("zorvaVirtual", "vdcan", 0, "7 1", "library = zorva\n") +
           device("older", "tolmi_old", 1, "3 1042 1", "library = dunro\n") +
           device("other", "vdcan", 2, "9 9 9"));
  EXPECT_EQ(eanZorva("vdcan", 0), (std::vector<int32_t>{7, 1}));
  EXPECT_EQ(eanZorva("vdcan", 2), std::vector<int32_t>{});
  // A declared dunro takes the device away from the newer library, both under its full name and
  // under plain tolmi.
  EXPECT_EQ(eanZorva("tolmi_old", 1), std::vector<int32_t>{});
  EXPECT_EQ(eanZorva("tolmi", 1), std::vector<int32_t>{});
  int32_t v1 = -7, v2 = -7, v3 = -7;
  // GetEan takes no driver name, so the index alone selects among the older library's devices.
  // Index 0 belongs to the newer library and index 2 to none, so both fail.
  ASSERT_EQ(GetEan(1, &v1, &v2, &v3), 0);
  EXPECT_EQ((std::vector<int32_t>{v1, v2, v3}), (std::vector<int32_t>{3, 1042, 1}));
  EXPECT_NE(GetEan(0, &v1, &v2, &v3), 0);
  EXPECT_NE(GetEan(2, &v1, &v2, &v3), 0);
}

// Two plugged devices one library finds under the same driver name and index make a bad bench.
TEST_F(BenchLibraryTest, AnAddressTakenTwiceOrAnUnknownLibraryIsABadBench) {
  // Clashes are judged by the name a library finds a device under, not by the text in the bench.
  // For example, tolmi_usb counts as tolmi by default and so clashes with a declared tolmi at
  // index 0, while dunro ignores the name, so tolmu and vdcan clash there. The same name and index
  // on different libraries is valid.
  const struct {
    const char* name;
    std::string bench;
    const char* says;  // nullptr: valid
  } cases[] = {
      {"tolmix twice",
       device("a", "tolmix", 0, "1 2", "library = zorva\n") +
           device("b", "TOLMIX", 0, "1 2", "library = zorva\n"),
       "[a] and [b] are both plugged tolmix devices with index 0"},
      {"a declared tolmi beside a tolmi",
       device("a", "tolmi_usb", 0, "1 2") + device("b", "tolmi", 0, "1 2", "library = zorva\n"),
       "[a] and [b] are both plugged tolmi devices with index 0"},
      {"older library by index alone",
       device("a", "tolmu", 0, "1 2 3") + device("b", "vdcan", 0, "1 2 3", "library = dunro\n"),
       "[a] and [b] are both plugged tolmu devices with index 0"},
      {"the same name on both libraries",
       device("a", "tolmix", 0, "1 2", "library = zorva\n") +
           device("b", "tolmix", 0, "1 2 3", "library = dunro\n"),
       nullptr},
      {"an unknown library", device("a", "tolmix", 0, "1 2", "library = zorba\n"),
       "[a] library = 'zorba': expected zorva or dunro"},
      {"no library given", device("a", "tolmix", 0, "1 2", "library = \n"), nullptr},
      {"any case", device("a", "tolmix", 0, "1 2", "library = Zorva\n"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so a message left by an earlier one cannot satisfy this one.
    std::string error;
    const auto bench = sim::parseBench(c.bench, &error);
    if (c.says) {
      EXPECT_FALSE(bench);
      EXPECT_THAT(error, HasSubstr(c.says));
    } else {
      EXPECT_TRUE(bench) << error;
    }
  }

  // The same error seen from the libraries: initialization fails, no device is found, and the
  // reason goes to standard error. Capturing has to start before the first call that reads the
  // bench.
  useBench(device("a", "tolmix", 0, "1 2", "library = zorba\n"));
  testing::internal::CaptureStderr();
  EXPECT_NE(qelInitializeLibrary(), 0);
  EXPECT_EQ(eanZorva("tolmix", 0), std::vector<int32_t>{});
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("library = 'zorba'"));
}

}  // namespace
}  // namespace simtest
