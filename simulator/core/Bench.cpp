// Reading the bench file into devices, with a clear message for every kind of bad value.
#include "simulator/core/Bench.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

#include "simulator/core/Diagnostics.h"
#include "simulator/core/Files.h"
#include "simulator/core/IniText.h"
#include "simulator/core/Text.h"

namespace sim {

namespace {

// Turns bench text into device records, works out which file that text comes from, and keeps the
// latest parse for reuse. parseBench gives each INI section to a DeviceReader, collects the
// devices in file order, then indexes the plugged ones by family and index. loadBench compares the
// file's current version with the cached one and goes through readBench only when they differ. The
// cache is shared between threads behind a mutex, and benches are handed out as shared pointers to
// const, so a caller holding an older bench keeps it intact after a reload.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Reads one device section; the first bad value ends it with a message.
class DeviceReader {
 public:
  // Keeps a reference to the section, not a copy, so the section must outlive the reader. error
  // may be null, and then failures are silent.
  DeviceReader(const IniSection& section, std::string* error) : section_(section), error_(error) {
    device_.section = section.name;
  }

  std::optional<Device> read();

  // Every key a device section may hold, in the order the bench tool lists them, and how its
  // value is read.
  struct KeyRule {
    std::string_view key;
    bool required;
    bool (DeviceReader::*read)(std::string_view key, const std::string& value);
  };
  static const KeyRule kKeys[];

 private:
  bool readPlugged(std::string_view key, const std::string& value) {
    return readFlag(key, value, device_.plugged);
  }
  bool readChannels(std::string_view key, const std::string& value) {
    return readInt(key, value, 1, 16, device_.channels);
  }
  bool readType(std::string_view key, const std::string& value) {
    return readInt(key, value, kInt32Min, kInt32Max, device_.type);
  }
  bool readDriver(std::string_view key, const std::string& value) {
    return readName(key, value, device_.driver);
  }
  bool readLibrary(std::string_view key, const std::string& value) {
    device_.library = parseFamily(value);
    return value.empty() || device_.library || bad(key, value, "zorva or dunro");
  }
  bool readDeviceName(std::string_view key, const std::string& value) {
    return readName(key, value, device_.name);
  }
  bool readIndex(std::string_view key, const std::string& value) {
    return readInt(key, value, kInt32Min, kInt32Max, device_.index);
  }
  bool readSerial(std::string_view key, const std::string& value) {
    return readInt(key, value, kInt32Min, kInt32Max, device_.serial);
  }
  bool readCurrentFirmware(std::string_view key, const std::string& value) {
    return readFirmware(key, value, device_.firmware);
  }
  bool readPending(std::string_view key, const std::string& value) {
    return value.empty() || readFirmware(key, value, device_.pending.emplace());
  }
  bool readProgramMs(std::string_view key, const std::string& value) {
    return readInt(key, value, 0, 600000, device_.programming.durationMs);
  }
  bool readResult(std::string_view key, const std::string& value) {
    return readInt(key, value, kInt32Min, kInt32Max, device_.programming.result);
  }
  bool readFailAt(std::string_view key, const std::string& value) {
    return readInt(key, value, 0, 100, device_.programming.failAt);
  }

  // Returning nullopt_t lets read() pass the failure straight on as its empty optional.
  std::nullopt_t fail(const std::string& message) {
    if (error_) *error_ = "[" + section_.name + "] " + message;
    return std::nullopt;
  }

  // Always returns false, so a helper can record the message and fail in one return statement.
  bool bad(std::string_view key, std::string_view value, std::string_view expected) {
    fail(std::string(key) + " = '" + std::string(value) + "': expected " + std::string(expected));
    return false;
  }

  bool readInt(std::string_view key, const std::string& value, int64_t min, int64_t max,
               int32_t& out) {
    const auto number = parseInteger(value);
    // The range is checked on the 64-bit value, before narrowing. With channels limited to 1..16,
    // 17 is refused, and 4294967297 cannot wrap round to 1.
    if (!number || *number < min || *number > max)
      return bad(key, value,
                 "an integer from " + std::to_string(min) + " to " + std::to_string(max));
    out = static_cast<int32_t>(*number);
    return true;
  }

  bool readFlag(std::string_view key, const std::string& value, bool& out) {
    // Lowercasing first makes "Yes" and "ON" work as well.
    const std::string word = lower(value);
    if (word == "yes" || word == "true" || word == "on" || word == "1")
      out = true;
    else if (word == "no" || word == "false" || word == "off" || word == "0")
      out = false;
    else
      return bad(key, value, "yes or no");
    return true;
  }

  bool readName(std::string_view key, const std::string& value, NameBytes& out) {
    std::string problem;
    const auto bytes = decodeEscapes(value, &problem);
    if (!bytes) return bad(key, value, "text with \\xNN escapes; " + problem);
    // The limit applies to the decoded bytes, so an escape such as \x41 counts as one. A name of
    // exactly 65 bytes is accepted and fills the array with no terminating zero, so readers must
    // bound it by the array size.
    if (bytes->size() > kNameBytes) return bad(key, value, "at most 65 bytes");
    // Zeroes the whole array first, so that a shorter name is zero-padded to the end.
    out.fill('\0');
    std::memcpy(out.data(), bytes->data(), bytes->size());
    return true;
  }

  bool readFirmware(std::string_view key, const std::string& value, Firmware& out) {
    const auto firmware = parseFirmware(value);
    if (!firmware) return bad(key, value, "four words w0 w1 w2 w3 from 0 to 65535");
    out = *firmware;
    return true;
  }

  bool readEan(std::string_view key, const std::string& value) {
    const auto values = parseIntegerList(value);
    // The null test comes first because size() may only be asked of a list that parsed. The count
    // alone tells the families apart here; whether it suits the driver is not checked.
    const bool fits = values && (values->size() == 2 || values->size() == 3);
    if (fits)
      for (const int64_t v : *values) {
        if (v < kInt32Min || v > kInt32Max) return bad(key, value, "32-bit integers");
        // Values are appended in the order written, and that order is kept in identity.
        device_.identity.push_back(static_cast<int32_t>(v));
      }
    return fits || bad(key, value, "two (newer family) or three (older family) integers");
  }

  bool readPieces(std::string_view key, const std::string& value) {
    auto& programming = device_.programming;
    const std::string word = lower(value);
    if (word == "mixed") {
      programming.pieces = Pieces::Mixed;
    } else if (word == "lines") {
      programming.pieces = Pieces::Lines;
    } else {
      // Any other word is taken as a piece size: "64" gives Pieces::Bytes with pieceBytes 64,
      // while "0" and "4097" are refused.
      programming.pieces = Pieces::Bytes;
      const auto number = parseInteger(value);
      if (!number || *number < 1 || *number > 4096)
        return bad(key, value, "mixed, lines or a piece size from 1 to 4096 bytes");
      programming.pieceBytes = static_cast<int32_t>(*number);
    }
    return true;
  }

  bool readLineEnd(std::string_view key, const std::string& value) {
    const std::string word = lower(value);
    if (word == "mixed")
      device_.programming.lineEnd = LineEnd::Mixed;
    else if (word == "lf")
      device_.programming.lineEnd = LineEnd::Lf;
    else if (word == "crlf")
      device_.programming.lineEnd = LineEnd::CrLf;
    else
      return bad(key, value, "mixed, lf or crlf");
    return true;
  }

  const IniSection& section_;
  std::string* error_;
  Device device_;
};

const DeviceReader::KeyRule DeviceReader::kKeys[] = {
    {"plugged", false, &DeviceReader::readPlugged},
    {"channels", false, &DeviceReader::readChannels},
    {"type", true, &DeviceReader::readType},
    {"driver", true, &DeviceReader::readDriver},
    {"library", false, &DeviceReader::readLibrary},
    {"device_name", false, &DeviceReader::readDeviceName},
    {"index", true, &DeviceReader::readIndex},
    {"serial", true, &DeviceReader::readSerial},
    {"firmware", true, &DeviceReader::readCurrentFirmware},
    {"pending", false, &DeviceReader::readPending},
    {"ean", false, &DeviceReader::readEan},
    {"program_ms", false, &DeviceReader::readProgramMs},
    {"pieces", false, &DeviceReader::readPieces},
    {"line_end", false, &DeviceReader::readLineEnd},
    {"result", false, &DeviceReader::readResult},
    {"fail_at", false, &DeviceReader::readFailAt},
};

std::optional<Device> DeviceReader::read() {
  for (const KeyRule& rule : kKeys)
    if (rule.required && !section_.find(rule.key))
      return fail(std::string("'") + std::string(rule.key) + "' is missing");
  for (const auto& [key, value] : section_.entries)
    for (const KeyRule& rule : kKeys)
      if (key == rule.key && !(this->*rule.read)(key, value)) return std::nullopt;
  return device_;
}

}  // namespace

std::string_view familyName(Family family) { return family == Family::Dunro ? "dunro" : "zorva"; }

std::optional<Family> parseFamily(std::string_view name) {
  const std::string word = lower(name);
  if (word == "dunro") return Family::Dunro;
  if (word == "zorva") return Family::Zorva;
  return std::nullopt;
}

// Accepts a fixed-size name field as well as plain text, since only the part before the first zero
// is compared.
DriverKind driverKind(std::string_view driverName) {
  const std::string name = lower(untilZero(driverName));
  // The longer prefix must be tested first: "tolmir" also starts with "tolmi" and would otherwise
  // be classed as Tolmi.
  if (name.starts_with("tolmir")) return DriverKind::Tolmir;
  if (name.starts_with("tolmi")) return DriverKind::Tolmi;
  if (name.starts_with("tolmu")) return DriverKind::Tolmu;
  return DriverKind::Other;
}

std::string_view kindName(DriverKind kind) {
  switch (kind) {
    case DriverKind::Tolmi:
      return "tolmi";
    case DriverKind::Tolmir:
      return "tolmir";
    case DriverKind::Tolmu:
      return "tolmu";
    case DriverKind::Other:
      break;
  }
  // Reached for Other; leaving the switch without a default lets compilers warn when a new
  // enumerator is not handled.
  return "other";
}

// Words {5, 9, 2, 1} show as "1.2.5"; the second word, 9, is not displayed, so two different
// versions can look the same here. Use firmwareValue when nothing may be lost.
std::string showFirmware(const Firmware& firmware) {
  return std::to_string(firmware[3]) + '.' + std::to_string(firmware[2]) + '.' +
         std::to_string(firmware[0]);
}

// Writes all four words in the order parseFirmware reads them, so a stored value reads back
// unchanged.
std::string firmwareValue(const Firmware& firmware) {
  return std::to_string(firmware[0]) + ' ' + std::to_string(firmware[1]) + ' ' +
         std::to_string(firmware[2]) + ' ' + std::to_string(firmware[3]);
}

std::optional<Firmware> parseFirmware(std::string_view text) {
  const auto values = parseIntegerList(text);
  if (!values || values->size() != 4) return std::nullopt;
  Firmware firmware{};
  for (size_t i = 0; i < 4; ++i) {
    // Checks before the cast, because 65536 would otherwise become 0 in a uint16_t.
    if ((*values)[i] < 0 || (*values)[i] > 0xFFFF) return std::nullopt;
    firmware[i] = static_cast<uint16_t>((*values)[i]);
  }
  return firmware;
}

namespace {

// The older library's calls take no driver name: it knows each of its devices as a tolmu device.
constexpr std::string_view kDunroDriver = "tolmu";

}  // namespace

std::optional<DeviceAddress> Device::address() const {
  const std::string_view driverName = untilZero({driver.data(), driver.size()});
  const DriverKind kind = driverKind(driverName);
  if (library == Family::Zorva) return DeviceAddress{Family::Zorva, lower(driverName), index};
  if (library == Family::Dunro || kind == DriverKind::Tolmu)
    return DeviceAddress{Family::Dunro, std::string(kDunroDriver), index};
  if (kind == DriverKind::Other) return std::nullopt;
  return DeviceAddress{Family::Zorva, std::string(kindName(kind)), index};
}

std::string Device::displayName() const {
  return escapeBytes(untilZero({name.data(), name.size()}));
}

std::string Device::driverText() const {
  return escapeBytes(untilZero({driver.data(), driver.size()}));
}

// The returned pointer leads into devices and is valid only while this Bench lives and its vector
// is unchanged. Unplugged devices are found too, unlike with findPlugged.
const Device* Bench::find(std::string_view section) const {
  for (const auto& device : devices)
    if (device.section == section) return &device;
  return nullptr;
}

const Device* Bench::findPlugged(const DeviceAddress& address) const {
  const auto found = plugged.find(address);
  return found == plugged.end() ? nullptr : &devices[found->second];
}

std::optional<DeviceAddress> Bench::addressOf(Family library, const char* driver,
                                              int32_t index) const {
  if (library == Family::Dunro)
    return DeviceAddress{Family::Dunro, std::string(kDunroDriver), index};
  if (!driver) return std::nullopt;
  std::string name = lower(driver);
  // A name that a device declares is that device's, even while it is unplugged: never the
  // device of a kind whose name it merely starts with.
  if (declaredZorvaDrivers.contains(name))
    return DeviceAddress{Family::Zorva, std::move(name), index};
  const DriverKind kind = driverKind(driver);
  if (kind != DriverKind::Tolmi && kind != DriverKind::Tolmir) return std::nullopt;
  return DeviceAddress{Family::Zorva, std::string(kindName(kind)), index};
}

const std::vector<std::string_view>& deviceKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> names;
    for (const DeviceReader::KeyRule& rule : DeviceReader::kKeys) names.push_back(rule.key);
    return names;
  }();
  return keys;
}

std::optional<Bench> parseBench(const std::string& text, std::string* error) {
  const auto document = parseIni(text, error);
  if (!document) return std::nullopt;
  Bench bench;
  for (const auto& section : document->sections) {
    auto device = DeviceReader(section, error).read();
    if (!device) return std::nullopt;
    bench.devices.push_back(std::move(*device));
  }
  // The flashing libraries find a device by its address: keep that unique.
  for (size_t i = 0; i < bench.devices.size(); ++i) {
    const Device& device = bench.devices[i];
    const auto address = device.address();
    if (!address) continue;
    if (device.library == Family::Zorva) bench.declaredZorvaDrivers.insert(address->driver);
    if (!device.plugged) continue;
    const auto [entry, added] = bench.plugged.try_emplace(*address, i);
    if (!added) {
      if (error)
        *error = "[" + bench.devices[entry->second].section + "] and [" + device.section +
                 "] are both plugged " + escapeBytes(address->driver) + " devices with index " +
                 std::to_string(device.index);
      return std::nullopt;
    }
  }
  return bench;
}

namespace {

constexpr const char* kBenchName = "bench.ini";

// A file that cannot be looked at is no file here: a folder that cannot be read has no bench.
bool isFile(const std::filesystem::path& path) {
  std::error_code ignored;
  // The error_code overload returns false on failure instead of throwing.
  return std::filesystem::is_regular_file(path, ignored);
}

// A folder that holds a package INI file of any family, where the programming calls are made.
bool holdsPackage(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (entry->path().extension() == ".ini" && isFile(entry->path())) return true;
  return false;
}

}  // namespace

std::string benchPath() {
  const char* named = std::getenv("ZORVAFLASH_BENCH");
  if (named != nullptr && *named != '\0') return named;
  std::error_code noFolder;
  const std::filesystem::path folder = std::filesystem::current_path(noFolder);
  if (noFolder) return "";
  if (isFile(folder / kBenchName)) return (folder / kBenchName).string();
  const std::filesystem::path parent = folder.parent_path() / kBenchName;
  return isFile(parent) && holdsPackage(folder) ? parent.string() : "";
}

namespace {

BenchLoad readBench(const std::string& path, std::optional<FileVersion>& version) {
  BenchLoad load;
  // Set before any early return, so that every result carries a usable bench, even if empty.
  load.bench = std::make_shared<const Bench>();
  if (path.empty()) return load;
  const FileRead file = readFile(path);
  // A missing file is not an error: ok stays true and exists stays false.
  if (file.status == ReadStatus::Missing) return load;
  load.exists = true;
  if (file.status == ReadStatus::Failed) {
    load.ok = false;
    load.error = "bench file: " + file.error;
    return load;
  }
  // Set before parsing, so that a malformed file is cached with its error as well. It stays empty
  // for a missing or unreadable file, which is therefore tried again on each call.
  version = file.version;
  std::string problem;
  auto bench = parseBench(file.content, &problem);
  if (!bench) {
    load.ok = false;
    load.error = "bench file '" + path + "': " + problem;
    return load;
  }
  load.bench = std::make_shared<const Bench>(std::move(*bench));
  return load;
}

}  // namespace

BenchLoad loadBench(const std::string& path) {
  // Every library call reads the bench; a device list of a thousand rows makes thousands of
  // calls, so the last result is kept for as long as the file stays the same.
  struct Cached {
    std::string path;
    FileVersion version;
    BenchLoad load;
  };
  static std::mutex mutex;
  static std::optional<Cached> cached;
  const std::optional<FileVersion> now = path.empty() ? std::nullopt : fileVersion(path);
  if (now) {
    const std::lock_guard lock(mutex);
    // Copies the result under the lock, since another thread may replace cached; the copy shares
    // the parsed bench.
    if (cached && cached->path == path && cached->version == *now) return cached->load;
  }
  std::optional<FileVersion> read;
  // Runs without the lock, so threads that miss together may each parse the file, and the last to
  // finish fills the single slot.
  BenchLoad load = readBench(path, read);
  if (read) {
    const std::lock_guard lock(mutex);
    // Stored under the version taken from the opened file, not under now: if the file was replaced
    // between the two, now would label new content with the old version.
    cached = Cached{path, *read, load};
  }
  return load;
}

BenchLoad loadBenchReported(const std::string& path) {
  BenchLoad load = loadBench(path);
  // A missing file has ok true, so it is not reported.
  if (!load.ok) reportOnce(path, load.error);
  return load;
}

}  // namespace sim
