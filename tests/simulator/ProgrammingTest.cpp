// Programming through both flashing libraries: output through the callback, the package read
// at the call, pending firmware made current by the restart, and every way a run can fail.
#include <gmock/gmock.h>

#include <functional>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "simulator/core/Bench.h"

namespace simtest {
namespace {

using testing::HasSubstr;
using testing::Not;

// One family's entry points, so that a test can run against both.
struct Family {
  const char* name;
  const char* driver;
  // Three values for the older family and two for the newer; the same text goes into both the
  // device and its package, so they fit each other.
  const char* ean;
  const char* package;  // its name in a package's family key
  std::function<int32_t(const char*)> select;
  std::function<int32_t(int32_t)> program;
  std::function<int32_t(int32_t)> restart;
};

// The older functions take just an index and can be stored directly.
const Family kOlder{"older",     "tolmu",   "3 1042 1",       "dunro",
                    SetFilename, DoProgram, cleanup_and_reset};
// The newer functions also need a driver name, so the lambdas fix it to "tolmi", the same as the
// driver field; change the two together.
const Family kNewer{"newer",
                    "tolmi",
                    "7301 2",
                    "zorva",
                    SetFilenameZorva,
                    [](int32_t index) { return DoProgramZorva("tolmi", index); },
                    [](int32_t index) { return cleanup_and_reset_zorva("tolmi", index); }};

class ProgrammingTest : public SimulatorTest {
 protected:
  // One device of the family at index 0, firmware 1.0.1, and a fitting package with 2.0.5.
  void setUpDevice(const Family& family, const std::string& extra = "") {
    // The extra lines are added to the device's section, for settings such as pieces or result.
    useBench(device("dev", family.driver, 0, family.ean, extra));
    writePackage("pkg/flash.ini", family.package, "5 0 0 2", {family.ean});
  }

  // The printed text with CR LF turned into LF.
  static std::string printedLines() {
    // Lets tests look for text spanning several lines whatever line end the device is set to.
    std::string text = printedText();
    std::erase(text, '\r');
    return text;
  }

  // Reads the bench file itself rather than asking a library, so it shows what was really saved.
  // An unreadable bench, an absent device and a device without pending firmware all give nullopt.
  std::optional<sim::Firmware> pendingOnBench() const {
    const auto bench = sim::parseBench(read("bench.ini"), nullptr);
    const sim::Device* device = bench ? bench->find("dev") : nullptr;
    return device ? device->pending : std::nullopt;
  }
};

TEST_F(ProgrammingTest, OutputArrivesOnTheCallingThreadInUnevenPieces) {
  setUpDevice(kNewer);
  ASSERT_EQ(SetFilenameZorva("pkg\\flash.ini"), 0);
  int32_t result = -100;
  std::thread::id worker;
  // Runs on a second thread so that its id differs from the test's own. Both captured variables
  // are read only after join(), so they need no lock.
  std::thread thread([&] {
    worker = std::this_thread::get_id();
    result = DoProgramZorva("tolmi", 0);
  });
  thread.join();
  EXPECT_EQ(result, 0);

  const auto pieces = printed();
  ASSERT_FALSE(pieces.empty());
  // Each flag needs just one piece of its kind in the whole run, while the thread and non-empty
  // checks hold for every piece.
  bool partial = false, crlf = false, severalLines = false;
  for (const auto& piece : pieces) {
    EXPECT_EQ(piece.thread, worker);
    // Must stop on an empty piece: back() would be undefined and size() - 1 would wrap around.
    ASSERT_FALSE(piece.text.empty());
    partial |= piece.text.back() != '\n';
    crlf |= piece.text.ends_with("\r\n");
    // True when text follows a line feed inside the piece. For "a\nb" the feed is at 1, below the
    // last position 2; for "a\n" both are 1. A piece without a feed gives npos, which is never
    // smaller.
    severalLines |= piece.text.find('\n') < piece.text.size() - 1;
  }
  EXPECT_TRUE(partial);
  EXPECT_TRUE(crlf);
  EXPECT_TRUE(severalLines);
  EXPECT_THAT(printedLines(), HasSubstr("1.0.1 -> 2.0.5\n"));
  EXPECT_THAT(printedLines(),
              HasSubstr("Erasing flash...\nWriting block 1 of 1...\nVerifying...\n"));
}

TEST_F(ProgrammingTest, PieceAndLineEndSettingsShapeTheOutput) {
  // With pieces = lines the first line feed must also be the last character, so a piece holds
  // exactly one line. With pieces = 5 only the size is limited, and a line end may be split
  // between pieces.
  const struct {
    const char* settings;
    std::function<bool(const std::string&)> pieceOk;
  } cases[] = {
      {"pieces = lines\nline_end = lf\n",
       [](const std::string& p) {
         return p.find('\n') == p.size() - 1 && p.find('\r') == std::string::npos;
       }},
      {"pieces = lines\nline_end = crlf\n",
       [](const std::string& p) { return p.ends_with("\r\n") && p.find('\n') == p.size() - 1; }},
      {"pieces = 5\nline_end = crlf\n", [](const std::string& p) { return p.size() <= 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    startOver();
    setUpDevice(kOlder, c.settings);
    ASSERT_EQ(SetFilename("pkg/flash.ini"), 0);
    ASSERT_EQ(DoProgram(0), 0);
    for (const auto& piece : printed()) EXPECT_TRUE(c.pieceOk(piece.text)) << piece.text;
    // Checked on the joined text, because five-byte pieces cut the phrase apart. It also rules out
    // a run that printed nothing, for which the loop above would pass.
    EXPECT_THAT(printedText(), HasSubstr("Programming complete."));
  }
}

TEST_F(ProgrammingTest, PendingFirmwareBecomesCurrentOnlyOnRestart) {
  for (const Family* family : {&kOlder, &kNewer}) {
    SCOPED_TRACE(family->name);
    startOver();
    setUpDevice(*family);
    ASSERT_EQ(qelInitializeLibrary(), 0);
    EXPECT_EQ(firmwareOf(0), (std::vector<uint16_t>{1, 0, 0, 1}));

    ASSERT_EQ(family->select("pkg\\flash.ini"), 0);
    ASSERT_EQ(family->program(0), 0);
    // Programming writes the new version to the bench as pending and leaves the current firmware
    // alone, which the fresh snapshot below confirms.
    EXPECT_EQ(pendingOnBench(), (sim::Firmware{5, 0, 0, 2}));
    ASSERT_EQ(qelInitializeLibrary(), 0);
    EXPECT_EQ(firmwareOf(0), (std::vector<uint16_t>{1, 0, 0, 1}));

    EXPECT_EQ(family->restart(0), 0);
    EXPECT_EQ(firmwareOf(0), (std::vector<uint16_t>{1, 0, 0, 1}));  // until re-initialised
    ASSERT_EQ(qelInitializeLibrary(), 0);
    // The restart moved the pending words into the current firmware and cleared the pending entry;
    // the driver library sees it only through a new snapshot.
    EXPECT_EQ(firmwareOf(0), (std::vector<uint16_t>{5, 0, 0, 2}));
    EXPECT_EQ(pendingOnBench(), std::nullopt);

    EXPECT_EQ(family->restart(0), 0);  // nothing pending: the firmware stays
    ASSERT_EQ(qelInitializeLibrary(), 0);
    EXPECT_EQ(firmwareOf(0), (std::vector<uint16_t>{5, 0, 0, 2}));
    // No device has index 3, so there is nothing to restart.
    EXPECT_NE(family->restart(3), 0);
  }
}

TEST_F(ProgrammingTest, PackageIsReadRelativeToTheFolderCurrentAtTheProgrammingCall) {
  useBench(device("dev", "tolmir", 0, "7420 1"));
  // Both packages fit the device and differ only in firmware, so the recorded version tells which
  // file was read.
  writePackage("a/sub/zorvaflash.ini", "zorva", "1 0 0 2", {"7420 1"});
  writePackage("b/sub/zorvaflash.ini", "zorva", "2 0 0 2", {"7420 1"});
  std::filesystem::current_path(folder() / "a");
  // Selected while a is current, programmed while b is: 2 0 0 2 must be recorded, so the selection
  // keeps the relative path and does not resolve it early.
  ASSERT_EQ(SetFilenameZorva("sub\\zorvaflash.ini"), 0);
  std::filesystem::current_path(folder() / "b");
  ASSERT_EQ(DoProgramZorva("TOLMIR", 0), 0);
  EXPECT_EQ(pendingOnBench(), (sim::Firmware{2, 0, 0, 2}));
}

TEST_F(ProgrammingTest, FailuresPrintAnErrorAndRecordNothing) {
  // Every case starts from a setup that would succeed, and arrange then spoils one thing. Some
  // replace the selection, others change the package, image or bench behind it.
  const struct {
    const char* name;
    std::function<void(ProgrammingTest&)> arrange;
    const char* says;
    int32_t result;  // 0: any non-zero result
  } cases[] = {
      {"no package selected", [](auto&) { SetFilenameZorva(nullptr); }, "no firmware package", 0},
      {"package absent", [](auto&) { SetFilenameZorva("absent.ini"); }, "not found", 0},
      {"package malformed",
       [](auto& t) {
         t.write("bad.ini", "[package]\nfamily = zorva\n");
         SetFilenameZorva("bad.ini");
       },
       "'bad.ini'", 0},
      {"package of the other family",
       [](auto& t) {
         // The listed identity begins with the device's own 7301 2, but the family must be what
         // gets it refused.
         t.writePackage("old.ini", "dunro", "5 0 0 2", {"7301 2 0"});
         SetFilenameZorva("old.ini");
       },
       "dunro family", 0},
      {"package does not list the device",
       [](auto& t) {
         // Differs from the device only in the second value, so matching on the first alone would
         // let it through.
         t.writePackage("other.ini", "zorva", "5 0 0 2", {"7301 3"});
         SetFilenameZorva("other.ini");
       },
       "does not fit", 0},
      {"image missing", [](auto& t) { std::filesystem::remove(t.folder() / "pkg/flash.bin"); },
       "'flash.bin' is missing", 0},
      {"image damaged", [](auto& t) { t.write("pkg/flash.bin", "tampered"); }, "damaged", 0},
      {"checksum wrong",
       [](auto& t) { t.writePackage("pkg/flash.ini", "zorva", "5 0 0 2", {"7301 2"}, "0BADC0DE"); },
       "expected 0BADC0DE", 0},
      {"device unplugged",
       [](auto& t) { t.useBench(device("dev", "tolmi", 0, "7301 2", "plugged = no\n")); },
       "no tolmi device with index 0", 0},
      {"bench malformed", [](auto& t) { t.useBench("[dev]\nserial = x\n"); }, "configuration", 0},
      {"failure part-way",
       [](auto& t) {
         // At fail_at = 50 the run stops after half of the four blocks: block 2 is still announced
         // and the error names block 3. The configured result 5 comes back as the return value.
         t.writePackage("pkg/flash.ini", "zorva", "5 0 0 2", {"7301 2"}, "", 1000);  // 4 blocks
         t.useBench(device("dev", "tolmi", 0, "7301 2", "result = 5\nfail_at = 50\n"));
       },
       "Writing block 2 of 4...\nError: block 3", 5},
      {"failure at verification",
       [](auto& t) { t.useBench(device("dev", "tolmi", 0, "7301 2", "result = 7\n")); },
       "Verifying...\nError: verification failed (code 7)", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    setUpDevice(kNewer);
    ASSERT_EQ(SetFilenameZorva("pkg/flash.ini"), 0);
    // Must come after the normal setup and selection, since it overrides parts of them.
    c.arrange(*this);
    const int32_t result = DoProgramZorva("tolmi", 0);
    if (c.result != 0)
      EXPECT_EQ(result, c.result);
    else
      EXPECT_NE(result, 0);
    EXPECT_THAT(printedLines(), HasSubstr(c.says));
    EXPECT_THAT(printedLines(), Not(HasSubstr("Programming complete")));
    // In the malformed bench case the file cannot be parsed, so there is no device to ask about
    // pending firmware.
    if (sim::parseBench(read("bench.ini"), nullptr)) {
      EXPECT_EQ(pendingOnBench(), std::nullopt);
    }
  }
}

TEST_F(ProgrammingTest, CallsWithTheWrongDriverOrWithoutCallbackBehave) {
  setUpDevice(kNewer);
  ASSERT_EQ(SetFilenameZorva("pkg/flash.ini"), 0);
  // Device and package are ready for tolmi 0, so these calls fail because of the driver argument
  // alone.
  EXPECT_NE(DoProgramZorva("tolmu", 0), 0);
  EXPECT_NE(DoProgramZorva(nullptr, 0), 0);
  EXPECT_NE(cleanup_and_reset_zorva("vdcan", 0), 0);
  EXPECT_NE(DoProgram(0), 0);  // the older family's library has nothing selected and no device

  // Without a callback the run must still do its work: nothing more is printed, but the return
  // value and the pending firmware are those of a normal success.
  register_printf_callback_zorva(nullptr);
  const size_t before = printed().size();
  EXPECT_EQ(DoProgramZorva("tolmi", 0), 0);
  EXPECT_EQ(printed().size(), before);
  EXPECT_EQ(pendingOnBench(), (sim::Firmware{5, 0, 0, 2}));
}

}  // namespace
}  // namespace simtest
