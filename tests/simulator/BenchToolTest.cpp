// The zorvaflash-bench tool, run as a separate process on a bench in the test folder.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "SimulatorFixture.h"
#include "devices/qeldrv32.h"

namespace simtest {
namespace {

using testing::HasSubstr;

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The two devices differ in what the cases change: one is plugged with a pending firmware, two is
// unplugged with none and has two channels.
class BenchToolTest : public SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    useBench("; my bench\n" + device("one", "tolmi", 0, "1 2", "pending = 5 0 0 2\n") +
             device("two", "tolmu_pci", 3, "1 2 3", "plugged = no\nchannels = 2\n"));
  }

  // Runs the tool in the test folder; arguments are passed through the shell as written.
  ToolRun run(const std::string& arguments) const {
    // The quotes keep a tool path with blanks whole. The arguments stay unquoted so that a case
    // can pass '' as an empty argument or '4 0 3 2' as a single one.
    const std::string command =
        std::string("'") + ZORVAFLASH_BENCH_TOOL + "' " + arguments + " >tool.out 2>tool.err";
    const int status = std::system(command.c_str());
    // A tool that a signal ended gives -1, which matches no expected code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("tool.out"), read("tool.err")};
  }

  // The blank-separated words of the list row of a device.
  std::vector<std::string> row(const std::string& section) const {
    // Lists anew at each call, so a row shows the bench as it is now.
    std::istringstream lines(run("list").out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::vector<std::string> row;
      for (std::string word; words >> word;) row.push_back(word);
      if (!row.empty() && row[0] == section) return row;
    }
    return {};
  }
};

TEST_F(BenchToolTest, ListShowsEveryDeviceWithItsState) {
  const ToolRun listed = run("list");
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_THAT(listed.out, HasSubstr("NAME"));
  // The listing shows the fourth, third and first firmware words: 5 0 0 2 becomes 2.0.5. The
  // device name has a blank and so fills the last two words.
  EXPECT_EQ(row("one"), (std::vector<std::string>{"one", "yes", "0", "1000", "1.0.1", "2.0.5",
                                                  "tolmi", "zorva", "1", "48", "Vandrel", "one"}));
  EXPECT_EQ(row("two"),
            (std::vector<std::string>{"two", "no", "3", "1000", "1.0.1", "-", "tolmu_pci", "dunro",
                                      "2", "48", "Vandrel", "two"}));
}

TEST_F(BenchToolTest, PlugUnplugAndSetChangeWhatTheLibrariesSee) {
  EXPECT_EQ(run("plug two").exitCode, 0);
  EXPECT_EQ(run("--bench bench.ini unplug one").exitCode, 0);
  // An empty value clears the pending firmware, which the list then shows as "-".
  EXPECT_EQ(run("set one pending ''").exitCode, 0);
  EXPECT_EQ(run("set two firmware '4 0 3 2'").exitCode, 0);
  // at() throws on the empty row of a device that was not listed, so the test fails instead of
  // reading past the end.
  EXPECT_EQ(row("one").at(1), "no");
  EXPECT_EQ(row("one").at(5), "-");
  EXPECT_EQ(row("two").at(4), "2.3.4");
  EXPECT_EQ(run("set two library zorva").exitCode, 0);
  EXPECT_EQ(row("two").at(7), "zorva");
  // Without a declared library the driver name decides again: tolmu_pci goes back to dunro.
  EXPECT_EQ(run("set two library ''").exitCode, 0);
  EXPECT_EQ(row("two").at(7), "dunro");
  // The tool's edits keep the comment that opens the bench.
  EXPECT_THAT(read("bench.ini"), HasSubstr("; my bench\n"));

  ASSERT_EQ(qelInitializeLibrary(), 0);
  int32_t count = 0;
  ASSERT_EQ(qelGetNumberOfChannels(&count), 0);
  // Both channels belong to two, since one is now unplugged. Channel 1 is therefore its second,
  // and gives the firmware words in the order they were set.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(firmwareOf(1), (std::vector<uint16_t>{4, 0, 3, 2}));
}

TEST_F(BenchToolTest, BadInputIsRefusedOnStandardErrorAndChangesNothing) {
  const std::string before = read("bench.ini");
  const struct {
    const char* arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {"", 2, "no command"},
      {"frobnicate", 2, "unknown command"},
      {"plug", 2, "plug takes 1 argument"},
      {"set one serial", 2, "set takes 3 arguments"},
      {"set one colour red", 2, "unknown key 'colour'"},
      {"--bench", 2, "--bench needs a FILE"},
      {"set one serial abc", 1, "serial"},
      {"set one channels 0", 1, "channels"},
      {"set one library zorba", 1, "library = 'zorba': expected zorva or dunro"},
      {"plug nobody", 1, "no device [nobody]"},
      {"--bench absent.ini list", 1, "does not exist"},
      {"crc32 absent.bin", 1, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_THAT(result.err, HasSubstr(c.says));
    // The whole text is compared, so even a refused set may not rewrite the file in another form.
    EXPECT_EQ(read("bench.ini"), before);
  }
  // Without the variable the folder's bench.ini is the bench; without that, there is none.
  ::unsetenv("ZORVAFLASH_BENCH");
  EXPECT_EQ(run("list").exitCode, 0);
  EXPECT_THAT(read("tool.out"), HasSubstr("one"));
  // With the variable unset and no bench.ini in the folder, the tool has nowhere to look and names
  // the variable in its message.
  std::filesystem::rename(folder() / "bench.ini", folder() / "elsewhere.ini");
  EXPECT_EQ(run("list").exitCode, 2);
  EXPECT_THAT(read("tool.err"), HasSubstr("ZORVAFLASH_BENCH"));
}

// CBF43926 is the published check value of CRC-32 for these nine digits.
TEST_F(BenchToolTest, Crc32MatchesTheZipChecksum) {
  write("check.bin", "123456789");
  const ToolRun result = run("crc32 check.bin");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "CBF43926\n");
}

}  // namespace
}  // namespace simtest
