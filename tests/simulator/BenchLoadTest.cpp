// Reading the bench: a parsed bench is reused while the file stays the same version and read
// again after any change; only a regular file is read; a large bench reads correctly.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "SimulatorFixture.h"
#include "firmware/zorva_flash.h"
#include "simulator/core/Bench.h"
#include "simulator/core/BenchStore.h"
#include "simulator/core/Files.h"

namespace simtest {
namespace {

using testing::HasSubstr;

using BenchLoadTest = SimulatorTest;

std::string devices(int count, const std::string& ean = "7301 2") {
  std::string text;
  // Appended rather than `"d" + ...`: GCC 12 warns falsely (-Wrestrict) on that inlined insert.
  for (int i = 0; i < count; ++i)
    text += device(std::string("d").append(std::to_string(i)), "tolmi", i, ean);
  return text;
}

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Waits until the file system's clock, which ticks more coarsely than the system's, has passed
// `time`, so that a change made afterwards gets a later time stamp: touches a file beside the
// bench until its change time is later.
bool fileClockPassed(const SimulatorTest& test, const timespec& time) {
  const std::string probe = (test.folder() / "clock-probe").string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    test.write("clock-probe", "tick");
    const std::optional<sim::FileVersion> version = sim::fileVersion(probe);
    if (version && later(version->changed, time)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(BenchLoadTest, ReusesTheParsedBenchUntilTheFileChanges) {
  useBench(devices(2));
  const sim::BenchLoad first = sim::loadBench(benchFile());
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(sim::loadBench(benchFile()).bench, first.bench);

  // The bench tool's way: a new file renamed over the old one.
  ASSERT_TRUE(sim::updateBench(
      benchFile(),
      [](const sim::Bench&, std::vector<sim::BenchChange>& changes, std::string&) {
        changes.push_back({"d1", "serial", "77"});
        return true;
      },
      nullptr));
  const sim::BenchLoad renamed = sim::loadBench(benchFile());
  ASSERT_TRUE(renamed.ok);
  EXPECT_EQ(renamed.bench->devices[1].serial, 77);

  // Written in place with the same size and an older time: the change time still tells.
  std::string text = read("bench.ini");
  text.replace(text.find("serial = 77"), 11, "serial = 78");
  const auto modified = std::filesystem::last_write_time(benchFile());
  const std::optional<sim::FileVersion> loaded = sim::fileVersion(benchFile());
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(fileClockPassed(*this, loaded->changed));
  write("bench.ini", text);
  std::filesystem::last_write_time(benchFile(), modified);
  const sim::BenchLoad inPlace = sim::loadBench(benchFile());
  ASSERT_TRUE(inPlace.ok);
  EXPECT_EQ(inPlace.bench->devices[1].serial, 78);
}

TEST_F(BenchLoadTest, AFifoIsAnErrorNotAWait) {
  const std::string path = (folder() / "fifo.ini").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const sim::BenchLoad load = sim::loadBench(path);
  EXPECT_FALSE(load.ok);
  EXPECT_THAT(load.error, HasSubstr("not a regular file"));
}

// A thousand devices, and the duplicate found among them however far apart.
TEST_F(BenchLoadTest, ALargeBenchReadsCompletelyAndItsDuplicateIsFound) {
  useBench(devices(1024));
  const sim::BenchLoad load = sim::loadBench(benchFile());
  ASSERT_TRUE(load.ok) << load.error;
  ASSERT_EQ(load.bench->devices.size(), 1024u);
  for (const int32_t index : {0, 511, 1023}) {
    int32_t v1 = 0, v2 = 0;
    EXPECT_EQ(GetEanZorva("tolmi", index, &v1, &v2), 0);
    EXPECT_EQ(v1, 7301);
  }

  useBench(devices(1024) + device("again", "tolmi", 3, "1 2"));
  const sim::BenchLoad duplicate = sim::loadBench(benchFile());
  EXPECT_FALSE(duplicate.ok);
  EXPECT_THAT(duplicate.error, HasSubstr("[d3] and [again] are both plugged tolmi devices"));

  useBench(devices(3) + "[d1]\nplugged = no\n");
  EXPECT_THAT(sim::loadBench(benchFile()).error, HasSubstr("section [d1] appears twice"));
}

// Without ZORVAFLASH_BENCH the bench is the working folder's, also from a package subfolder of
// any family, whatever its INI file is called; a folder without a package has none.
TEST_F(BenchLoadTest, APackageSubfolderOfAnyFamilyFindsTheWorkingFoldersBench) {
  write("bench.ini", devices(1));
  write("mtolmix/tolmixflash.ini", "[package]\n");
  write("notes/readme.txt", "not a package\n");
  unsetenv("ZORVAFLASH_BENCH");
  struct Case {
    std::string subfolder;
    std::string bench;
  };
  const Case cases[] = {{"", benchFile()}, {"mtolmix", benchFile()}, {"notes", ""}};
  for (const Case& c : cases) {
    std::filesystem::current_path(folder() / c.subfolder);
    EXPECT_EQ(sim::benchPath(), c.bench) << "in '" << c.subfolder << "'";
  }
}

}  // namespace
}  // namespace simtest
