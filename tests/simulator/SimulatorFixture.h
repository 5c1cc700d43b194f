// Fixture for the simulator tests: each test runs in a fresh temporary folder with its own
// bench file and gets the previous folder, ZORVAFLASH_BENCH and the libraries' state back.
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

// What the flashing libraries printed through their callbacks, piece by piece.
struct Printed {
  std::thread::id thread;
  std::string text;
};
std::vector<Printed> printed();
std::string printedText();
extern "C" void recordPrinted(const char* text);

// A device section with the keys every device needs; the "key = value" lines of extra replace
// those keys' values or are added.
std::string device(const std::string& section, const std::string& driver, int index,
                   const std::string& ean, const std::string& extra = "");

class SimulatorTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts over in a new folder, for cases of a table.
  void startOver() {
    TearDown();
    SetUp();
  }

 public:  // also for the lambdas of table-driven cases
  std::filesystem::path folder() const { return folder_; }
  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;

  // Writes bench.ini in the test folder and points ZORVAFLASH_BENCH at it.
  void useBench(const std::string& content) const;
  std::string benchFile() const { return (folder_ / "bench.ini").string(); }

  // Writes a package and its image of imageSize bytes (at least a line) beside it, with the
  // image's CRC-32 unless crc is given.
  void writePackage(const std::string& relative, const std::string& family,
                    const std::string& firmware, const std::vector<std::string>& identities,
                    const std::string& crc = "", size_t imageSize = 0) const;

  // Firmware words w0..w3 of a channel as item 9 gives them; empty on failure.
  static std::vector<uint16_t> firmwareOf(int32_t channel);

 private:
  std::filesystem::path folder_;
  std::filesystem::path previousFolder_;
  std::string previousBench_;
  bool hadBench_ = false;
};

}  // namespace simtest
