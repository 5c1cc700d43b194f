// Identity of the plugged devices and matching of packages, for both flashing libraries.
#include <gmock/gmock.h>

#include "SimulatorFixture.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"

namespace simtest {
namespace {

class IdentityMatchTest : public SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    // Indexes count per driver: tolmu, tolmi and tolmir each have an index 0 here. The unplugged,
    // misfit and foreign devices serve the cases that must find nothing.
    useBench(device("marvo", "tolmu", 0, "3 1042 1") +
             device("marvo2", "tolmu", 1, "3 2050 2", "plugged = no\n") +
             device("pci", "TOLMU_pci", 2, "3 1100 1") + device("compact", "tolmi", 0, "7301 2") +
             device("dual", "tolmir", 0, "7420 1") + device("odd", "tolmi", 5, "7 7 7") +
             device("virtual", "vdcan", 0, "9 9"));
  }
};

TEST_F(IdentityMatchTest, OlderFamilyIdentityByIndex) {
  const struct {
    int32_t index;
    bool found;
    std::vector<int32_t> values;
  } cases[] = {
      {0, true, {3, 1042, 1}},
      {2, true, {3, 1100, 1}},  // driver name with a suffix and in capitals
      {1, false, {}},           // unplugged
      {7, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // The start value -7 occurs in no identity, so the check below can tell that a failed call
    // left all three outputs as they were.
    int32_t v1 = -7, v2 = -7, v3 = -7;
    const int32_t result = GetEan(c.index, &v1, &v2, &v3);
    if (c.found) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ((std::vector<int32_t>{v1, v2, v3}), c.values);
    } else {
      EXPECT_NE(result, 0);
      EXPECT_EQ((std::vector<int32_t>{v1, v2, v3}), (std::vector<int32_t>{-7, -7, -7}));
    }
  }
  // Index 0 is a plugged device, so only the null outputs can make this call fail.
  EXPECT_NE(GetEan(0, nullptr, nullptr, nullptr), 0);
}

TEST_F(IdentityMatchTest, NewerFamilyIdentityByDriverAndIndex) {
  // Driver names match in either case. A device is found only if driver, index and number of
  // values all fit: vdcan 0 has two values but a foreign driver, while tolmi 5 has the right
  // driver but three values.
  const struct {
    const char* driver;
    int32_t index;
    bool found;
    std::vector<int32_t> values;
  } cases[] = {
      {"tolmi", 0, true, {7301, 2}},  {"TOLMI", 0, true, {7301, 2}},
      {"tolmir", 0, true, {7420, 1}}, {"Tolmir", 0, true, {7420, 1}},
      {"tolmi", 1, false, {}},        {"tolmu", 0, false, {}},  // older family
      {"vdcan", 0, false, {}},        {nullptr, 0, false, {}},
      {"tolmi", 5, false, {}},  // three values: not a newer-family identity
  };
  for (const auto& c : cases) {
    // A std::string must not be built from a null pointer, hence the substitute text for the
    // trace.
    SCOPED_TRACE(std::string(c.driver ? c.driver : "(null)") + " " + std::to_string(c.index));
    int32_t v1 = -7, v2 = -7;
    const int32_t result = GetEanZorva(c.driver, c.index, &v1, &v2);
    if (c.found) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ((std::vector<int32_t>{v1, v2}), c.values);
    } else {
      EXPECT_NE(result, 0);
      EXPECT_EQ((std::vector<int32_t>{v1, v2}), (std::vector<int32_t>{-7, -7}));
    }
  }
}

TEST_F(IdentityMatchTest, PackageMatchesOnlyItsFamilyAndListedIdentities) {
  // Each package has its own identity list, so a match cannot come from the wrong file.
  writePackage("zorvaflash.ini", "zorva", "20 0 5 3", {"7301 2", "7302 1"});
  writePackage("mzorva/zorvaflash.ini", "zorva", "3 0 2 2", {"7420 1"});
  writePackage("marvo/dunroflash.ini", "dunro", "2 0 9 1", {"3 1042 1", "3 1100 1"});
  // Has a family and firmware but neither image, checksum nor identities.
  write("broken.ini", "[package]\nfamily = zorva\nfirmware = 1 0 0 1\n");
  write("garbage.ini", "this is not an ini file\n");
  // All the keys of a package are there; the identity with three values is what does not suit the
  // zorva family, which uses two.
  write("three.ini",
        "[package]\nfamily = zorva\nfirmware = 1 0 0 1\nimage = x.bin\n"
        "crc32 = 0\n[identities]\na = 7301 2 1\n");
  // Writing a file below it makes folder.ini a folder, so the path exists but cannot be read as a
  // package.
  write("folder.ini/inside", "");

  enum Library { Dunro, Zorva };
  // Both slash styles must reach the same file. The case 1042 1 against the dunro package repeats
  // the last two values of its entry 3 1042 1, so it must be refused although the numbers look
  // alike.
  const struct {
    Library library;
    const char* path;
    std::vector<int32_t> identity;
    bool matches;
  } cases[] = {
      {Zorva, "zorvaflash.ini", {7301, 2}, true},
      {Zorva, "zorvaflash.ini", {7302, 1}, true},
      {Zorva, "mzorva\\zorvaflash.ini", {7420, 1}, true},
      {Zorva, "mzorva/zorvaflash.ini", {7420, 1}, true},
      {Zorva, "mzorva\\zorvaflash.ini", {7301, 2}, false},  // not listed there
      {Zorva, "marvo\\dunroflash.ini", {1042, 1}, false},   // other family
      {Zorva, "broken.ini", {7301, 2}, false},
      {Zorva, "garbage.ini", {7301, 2}, false},
      {Zorva, "three.ini", {7301, 2}, false},
      {Zorva, "folder.ini", {7301, 2}, false},
      {Zorva, "absent\\zorvaflash.ini", {7301, 2}, false},
      {Zorva, "", {7301, 2}, false},
      {Zorva, nullptr, {7301, 2}, false},
      {Dunro, "marvo\\dunroflash.ini", {3, 1042, 1}, true},
      {Dunro, "marvo\\dunroflash.ini", {3, 1100, 1}, true},
      {Dunro, "marvo\\dunroflash.ini", {3, 2050, 2}, false},
      {Dunro, "zorvaflash.ini", {7301, 2, 0}, false},  // other family
      {Dunro, "marvov2\\dunroflash.ini", {3, 1042, 1}, false},
      {Dunro, "broken.ini", {3, 1042, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library == Dunro ? "dunro " : "zorva ") +
                 (c.path ? c.path : "(null)"));
    // Only the chosen branch is evaluated, so identity[2] is read for Dunro cases alone. Those
    // need three values, which is why the zorvaflash.ini case carries an extra 0; Zorva cases may
    // hold two.
    const int32_t result = c.library == Dunro
                               ? matchIni(c.path, c.identity[0], c.identity[1], c.identity[2])
                               : matchIniZorva(c.path, c.identity[0], c.identity[1]);
    // Only zero against non-zero is fixed; the particular failure code is left open.
    if (c.matches)
      EXPECT_EQ(result, 0);
    else
      EXPECT_NE(result, 0);
  }
}

TEST_F(IdentityMatchTest, MatchingUsesTheFolderCurrentAtTheCall) {
  // This package exists only under a, so the name zorvaflash.ini leads to it from that folder
  // alone.
  writePackage("a/zorvaflash.ini", "zorva", "1 0 0 1", {"7301 2"});
  std::filesystem::current_path(folder() / "a");
  EXPECT_EQ(matchIniZorva("zorvaflash.ini", 7301, 2), 0);
  std::filesystem::current_path(folder());
  // The same name matched a moment ago. It must fail now, so a package loaded earlier may not be
  // reused on the strength of its relative name.
  EXPECT_NE(matchIniZorva("zorvaflash.ini", 7301, 2), 0);
}

}  // namespace
}  // namespace simtest
