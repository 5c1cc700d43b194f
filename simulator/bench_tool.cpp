// zorvaflash-bench: lists and changes the simulated bench (plug, unplug, set any device key).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "simulator/core/Bench.h"
#include "simulator/core/BenchStore.h"
#include "simulator/core/Crc32.h"
#include "simulator/core/Files.h"

namespace {

using namespace sim;

// Shows or edits a bench file from the command line and tells the outcome by exit status: 0 for
// success, 1 when the work fails, 2 when the command line is wrong. main() checks the command and
// its operand count before the bench is read or changed. Then list() prints a table of the loaded
// devices, while plug, unplug and set all go through set(), which hands updateBench() a single key
// change.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: zorvaflash-bench [--bench FILE] COMMAND\n"
    "\n"
    "Commands:\n"
    "  list                   show the devices of the bench\n"
    "  plug NAME              plug in the device of section [NAME]\n"
    "  unplug NAME            unplug it\n"
    "  set NAME KEY VALUE     set a key of section [NAME] ('' clears an optional key)\n"
    "  crc32 FILE             print the CRC-32 of FILE, as a package's crc32 key wants it\n"
    "\n"
    "The bench file is FILE, or else the one named by ZORVAFLASH_BENCH, or else bench.ini\n"
    "in the current folder.\n";

// Writes to stderr, which keeps stdout for results, and returns the exit status so that a caller
// can report and leave in one statement.
int usageError(const std::string& message) {
  std::cerr << "zorvaflash-bench: " << message << "\n\n" << kUsage;
  return kBadUsage;
}

int failure(const std::string& message) {
  std::cerr << "zorvaflash-bench: " << message << '\n';
  return kFailed;
}

int list(const std::string& path) {
  const BenchLoad load = loadBench(path);
  if (!load.ok) return failure(load.error);
  if (!load.exists) return failure("bench file '" + path + "' does not exist");
  std::vector<std::vector<std::string>> rows = {{"NAME", "PLUGGED", "INDEX", "SERIAL", "FIRMWARE",
                                                 "PENDING", "DRIVER", "LIBRARY", "CH", "TYPE",
                                                 "DEVICE NAME"}};
  for (const Device& device : load.bench->devices) {
    const auto address = device.address();
    rows.push_back({device.section, device.plugged ? "yes" : "no", std::to_string(device.index),
                    std::to_string(device.serial), showFirmware(device.firmware),
                    device.pending ? showFirmware(*device.pending) : "-", device.driverText(),
                    address ? std::string(familyName(address->library)) : "-",
                    std::to_string(device.channels), std::to_string(device.type),
                    device.displayName()});
  }
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows)
    for (size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max(widths[column], row[column].size());
  for (const auto& row : rows) {
    std::string line;
    for (size_t column = 0; column < row.size(); ++column) {
      line += row[column];
      if (column + 1 < row.size())
        line += std::string(widths[column] - row[column].size() + 2, ' ');
    }
    std::cout << line << '\n';
  }
  return 0;
}

int set(const std::string& path, const std::string& name, const std::string& key,
        const std::string& value) {
  const auto& keys = deviceKeys();
  // An unknown key is a usage error (2) found before the bench is opened, whereas an unknown
  // device shows up only inside the update and is a failure (1).
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
    std::string known;
    for (const auto& k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
    return usageError("unknown key '" + key + "' (device keys: " + known + ")");
  }
  std::string error;
  const bool done = updateBench(
      path,
      [&](const Bench& bench, std::vector<BenchChange>& changes, std::string& why) {
        // Changes are made only to a section that is already there; a misspelt name is refused
        // with a reason rather than adding a device.
        if (!bench.find(name)) {
          why = "there is no device [" + name + "] in '" + path + "'";
          return false;
        }
        changes.push_back({name, key, value});
        return true;
      },
      &error);
  return done ? 0 : failure(error);
}

int crc(const std::string& file) {
  const FileRead read = readFile(file, size_t{64} << 20);
  if (read.status == ReadStatus::Missing) return failure("'" + file + "' does not exist");
  if (read.status == ReadStatus::Failed) return failure(read.error);
  // Eight uppercase hex digits with leading zeros kept: 0x1A2B prints as 00001A2B.
  std::printf("%08X\n", crc32(read.content));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  std::string path = benchPath();
  if (!args.empty() && args[0] == "--bench") {
    if (args.size() < 2) return usageError("--bench needs a FILE");
    path = args[1];
    // Dropping the option and its value puts the command at args[0]. The option counts only in
    // first place; after the command it would be taken as an operand.
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usageError("no command given");
  const std::string command = args[0];
  const size_t operands = args.size() - 1;
  // Handled before the bench path is checked, so a checksum can be computed where there is no
  // bench.
  if (command == "crc32") return operands == 1 ? crc(args[1]) : usageError("crc32 needs a FILE");

  const bool known =
      command == "list" || command == "plug" || command == "unplug" || command == "set";
  if (!known) return usageError("unknown command '" + command + "'");
  // The exact count is what guarantees that args[1] to args[3] exist in the calls below.
  const size_t wanted = command == "list" ? 0 : command == "set" ? 3 : 1;
  if (operands != wanted)
    return usageError(command + " takes " + std::to_string(wanted) + " argument" +
                      (wanted == 1 ? "" : "s"));
  if (path.empty())
    return usageError(
        "no bench file: give --bench FILE, set ZORVAFLASH_BENCH or work in the bench's folder");
  if (command == "list") return list(path);
  if (command == "set") return set(path, args[1], args[2], args[3]);
  // "plugged" passes through the same deviceKeys() check as a key typed by the user, so it must
  // stay in that list for both commands to work.
  return set(path, args[1], "plugged", command == "plug" ? "yes" : "no");
}
