// The simulated bench: the interface devices attached to this machine, read from the INI
// file named by ZORVAFLASH_BENCH (format in simulator/README.md).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The flashing library that serves a device, and the family a firmware package is for: the
// older (dunro) or the newer (zorva).
enum class Family { Dunro, Zorva };
std::string_view familyName(Family family);
std::optional<Family> parseFamily(std::string_view name);  // "dunro" or "zorva", any case

// Driver kinds, told apart by the start of the driver name, case-insensitively: which library
// serves a device whose bench entry names none.
enum class DriverKind { Tolmi, Tolmir, Tolmu, Other };
DriverKind driverKind(std::string_view driverName);
std::string_view kindName(DriverKind kind);

// How a flashing library finds a plugged device: the library, the driver name as that library
// knows the device, and the index.
struct DeviceAddress {
  Family library = Family::Dunro;
  std::string driver;
  int32_t index = 0;
  auto operator<=>(const DeviceAddress&) const = default;
};

// Firmware version words w0..w3; the program shows them as "w3.w2.w0".
using Firmware = std::array<uint16_t, 4>;
std::string showFirmware(const Firmware& firmware);
std::string firmwareValue(const Firmware& firmware);  // "w0 w1 w2 w3", as written in files
std::optional<Firmware> parseFirmware(std::string_view text);

enum class Pieces { Mixed, Lines, Bytes };
enum class LineEnd { Mixed, Lf, CrLf };

// How a programming call behaves on this device.
struct Programming {
  int32_t durationMs = 3000;
  Pieces pieces = Pieces::Mixed;
  int32_t pieceBytes = 0;  // with Pieces::Bytes
  LineEnd lineEnd = LineEnd::Mixed;
  int32_t result = 0;    // returned after the output; non-zero means the run fails
  int32_t failAt = 100;  // percent of the writing done when a failing run stops
};

constexpr size_t kNameBytes = 65;
using NameBytes = std::array<char, kNameBytes>;  // zero-padded, not always zero-terminated

struct Device {
  std::string section;
  bool plugged = true;
  int32_t channels = 1;
  int32_t type = 0;
  NameBytes driver{};
  std::optional<Family> library;  // the bench's choice; without it, from the driver name
  NameBytes name{};
  int32_t index = 0;
  int32_t serial = 0;
  Firmware firmware{};
  std::optional<Firmware> pending;
  std::vector<int32_t> identity;  // empty when the device has none
  Programming programming;

  // The library that serves the device and how it finds it; none for another driver's device.
  std::optional<DeviceAddress> address() const;
  std::string displayName() const;  // device name up to its zero, with odd bytes escaped
  std::string driverText() const;   // the same for the driver name
};

struct Bench {
  std::vector<Device> devices;  // in file order
  const Device* find(std::string_view section) const;
  const Device* findPlugged(const DeviceAddress& address) const;

  // The device a call of that library means by its driver argument (the older library's calls
  // have none: null) and index; none when the library serves no device of that driver name.
  std::optional<DeviceAddress> addressOf(Family library, const char* driver, int32_t index) const;

  // Filled by parseBench: the position in devices of each plugged device by its address, and the
  // driver names (in lower case) that devices with `library = zorva` declare, plugged or not.
  std::map<DeviceAddress, size_t> plugged;
  std::set<std::string> declaredZorvaDrivers;
};

// The keys a device section may set (others are kept but ignored).
const std::vector<std::string_view>& deviceKeys();

std::optional<Bench> parseBench(const std::string& text, std::string* error);

// The bench file named by ZORVAFLASH_BENCH; without it, bench.ini of the current folder, so that
// entering a folder is enough to use its bench. A programming call is made inside a package's
// subfolder (one that holds a package INI file): there, without a bench.ini of its own, the
// parent folder's is the bench. "" when there is none.
std::string benchPath();

struct BenchLoad {
  bool ok = true;
  bool exists = false;
  std::shared_ptr<const Bench> bench;  // never null; empty when !ok
  std::string error;                   // names the file
};

// No path or no file gives an empty bench; an unreadable or malformed file gives !ok. While the
// file stays the same version, the bench parsed before is given again.
BenchLoad loadBench(const std::string& path);

// loadBench, reporting a bad file on standard error once.
BenchLoad loadBenchReported(const std::string& path);

}  // namespace sim
