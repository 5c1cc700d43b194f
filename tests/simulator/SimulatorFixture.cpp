// Fixture and helpers shared by the simulator tests.
#include "SimulatorFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "simulator/core/Crc32.h"

namespace simtest {

namespace {

// Guards printedPieces, which recordPrinted may append to from whichever thread a library prints
// on. The recorder, the snapshot in printed() and the clearing in SetUp each hold it.
std::mutex printedMutex;
std::vector<Printed> printedPieces;

}  // namespace

extern "C" void recordPrinted(const char* text) {
  const std::lock_guard lock(printedMutex);
  // The id is taken inside the callback, so it names the thread that printed. The text is copied
  // into a std::string, so the caller's buffer need not outlive the call, but it must not be null.
  printedPieces.push_back({std::this_thread::get_id(), text});
}

std::vector<Printed> printed() {
  const std::lock_guard lock(printedMutex);
  // The copy is made before the lock is released, so a caller can walk it while other threads go
  // on printing.
  return printedPieces;
}

std::string printedText() {
  std::string text;
  for (const auto& piece : printed()) text += piece.text;
  return text;
}

std::string device(const std::string& section, const std::string& driver, int index,
                   const std::string& ean, const std::string& extra) {
  std::vector<std::pair<std::string, std::string>> keys = {{"device_name", "Vandrel " + section},
                                                           {"driver", driver},
                                                           {"type", "48"},
                                                           {"index", std::to_string(index)},
                                                           {"serial", "1000"},
                                                           {"firmware", "1 0 0 1"},
                                                           {"ean", ean},
                                                           {"program_ms", "0"}};
  std::istringstream lines(extra);
  for (std::string line; std::getline(lines, line);) {
    // Only the first " = " splits a line, so a value may contain another. "index = 3" gives key
    // "index" and value "3"; a line without the separator becomes a key with an empty value.
    const size_t equals = line.find(" = ");
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 3);
    // Keys added from earlier lines are searched too, so a key repeated in extra keeps its first
    // position and takes its last value.
    const auto known =
        std::find_if(keys.begin(), keys.end(), [&](auto& k) { return k.first == key; });
    if (known != keys.end())
      known->second = value;
    else
      keys.emplace_back(key, value);
  }
  std::string text = "[" + section + "]\n";
  for (const auto& [key, value] : keys) text += key + " = " + value + "\n";
  return text;
}

void SimulatorTest::SetUp() {
  previousFolder_ = std::filesystem::current_path();
  if (const char* bench = std::getenv("ZORVAFLASH_BENCH")) {
    // Kept apart from the value, so that TearDown can tell a variable that was set but empty from
    // one that was not set.
    hadBench_ = true;
    previousBench_ = bench;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "zorvasim.XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name only
  // after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  std::filesystem::current_path(folder_);
  ::unsetenv("ZORVAFLASH_BENCH");
  {
    const std::lock_guard lock(printedMutex);
    // Emptied before the callbacks are registered below, so a test doesn't see pieces of the one
    // before.
    printedPieces.clear();
  }
  register_printf_callback(recordPrinted);
  register_printf_callback_zorva(recordPrinted);
}

void SimulatorTest::TearDown() {
  register_printf_callback(nullptr);
  register_printf_callback_zorva(nullptr);
  SetFilename(nullptr);
  SetFilenameZorva(nullptr);
  qelUnloadLibrary();
  if (hadBench_)
    ::setenv("ZORVAFLASH_BENCH", previousBench_.c_str(), 1);
  else
    ::unsetenv("ZORVAFLASH_BENCH");
  // Leaves the test folder before it is deleted, as it has been the working directory since SetUp.
  std::filesystem::current_path(previousFolder_);
  std::error_code ignored;
  // The error_code overload reports a failed removal through its argument instead of throwing out
  // of TearDown.
  std::filesystem::remove_all(folder_, ignored);
}

void SimulatorTest::write(const std::string& relative, const std::string& content) const {
  const auto path = folder_ / relative;
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the file is complete when
  // write returns.
  std::ofstream(path, std::ios::binary) << content;
}

std::string SimulatorTest::read(const std::string& relative) const {
  std::ifstream in(folder_ / relative, std::ios::binary);
  std::ostringstream content;
  // A file that can't be opened yields an empty string, the same as an empty file.
  content << in.rdbuf();
  return content.str();
}

void SimulatorTest::useBench(const std::string& content) const {
  write("bench.ini", content);
  ::setenv("ZORVAFLASH_BENCH", benchFile().c_str(), 1);
}

void SimulatorTest::writePackage(const std::string& relative, const std::string& family,
                                 const std::string& firmware,
                                 const std::vector<std::string>& identities, const std::string& crc,
                                 size_t imageSize) const {
  std::string image = "firmware image of " + relative + " " + firmware;
  // Pads but never cuts: "a/b.ini" with firmware "1 0 0 2" makes 33 bytes, so imageSize 100 adds
  // 67 asterisks and imageSize 0 adds none.
  image.resize(std::max(image.size(), imageSize), '*');
  const std::filesystem::path ini(relative);
  const std::string imageName = ini.stem().string() + ".bin";
  write((ini.parent_path() / imageName).string(), image);
  // Eight hexadecimal digits, padded with leading zeros, and the terminating null.
  char actual[9];
  std::snprintf(actual, sizeof actual, "%08X", sim::crc32(image));
  std::string text = "[package]\nfamily = " + family + "\nfirmware = " + firmware +
                     "\nimage = " + imageName + "\ncrc32 = " + (crc.empty() ? actual : crc) +
                     "\n\n[identities]\n";
  for (size_t i = 0; i < identities.size(); ++i)
    text += "device" + std::to_string(i) + " = " + identities[i] + "\n";
  write(relative, text);
}

std::vector<uint16_t> SimulatorTest::firmwareOf(int32_t channel) {
  unsigned char bytes[8];
  // A nonzero result gives an empty vector, while success gives exactly four words. Each word is
  // stored low byte first, so the bytes 0x34 0x12 become 0x1234.
  if (qelGetChannelData(channel, 9, bytes, sizeof bytes) != 0) return {};
  std::vector<uint16_t> words;
  for (int word = 0; word < 4; ++word)
    words.push_back(static_cast<uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8));
  return words;
}

}  // namespace simtest
