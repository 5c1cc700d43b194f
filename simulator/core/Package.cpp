// Reading firmware packages and checking their images.
#include "simulator/core/Package.h"

#include <cstdio>

#include "simulator/core/Crc32.h"
#include "simulator/core/Diagnostics.h"
#include "simulator/core/Files.h"
#include "simulator/core/IniText.h"
#include "simulator/core/Text.h"

namespace sim {

namespace {

// Turns the text of a package file into a Package and later checks the image it names. loadPackage
// reads the file and hands the text to parsePackage, which stops at the first problem with a
// message; loadPackage puts the path in front of that message, or works out where the image lies.
// checkImage is a separate step on the finished Package, so a package can load as Ok although its
// image is missing or damaged.
std::optional<uint32_t> parseCrc(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return std::nullopt;
  // The digits count as hexadecimal even without a prefix: "10" becomes "0x10" and gives 16. Eight
  // digits reach at most 0xFFFFFFFF, so the cast below loses nothing.
  const auto value = parseInteger("0x" + std::string(text));
  if (!value || *value < 0) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// Eight zero-padded digits and the terminator fill the buffer exactly: 0x1A2B gives "00001A2B".
std::string hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

std::optional<Package> parsePackage(const std::string& text, std::string* error) {
  const auto document = parseIni(text, error);
  if (!document) return std::nullopt;
  // Stores the message and yields nullopt, so that each check below can report and leave in one
  // statement; error must not be null.
  auto fail = [&](const std::string& message) {
    *error = message;
    return std::nullopt;
  };
  const IniSection* section = document->find("package");
  if (!section) return fail("there is no [package] section");
  for (const std::string_view key : {"family", "firmware", "image", "crc32"})
    if (!section->find(key)) return fail("[package] has no '" + std::string(key) + "'");

  Package package;
  const std::string family = lower(*section->find("family"));
  const auto parsed = parseFamily(family);
  if (!parsed) return fail("family = '" + family + "': expected dunro or zorva");
  package.family = *parsed;
  const auto firmware = parseFirmware(*section->find("firmware"));
  if (!firmware) return fail("firmware: expected four words w0 w1 w2 w3 from 0 to 65535");
  package.firmware = *firmware;
  package.imageName = unixPath(*section->find("image"));
  if (package.imageName.empty()) return fail("image is empty");
  const auto crc = parseCrc(*section->find("crc32"));
  if (!crc) return fail("crc32: expected up to 8 hexadecimal digits");
  package.crc = *crc;

  const IniSection* identities = document->find("identities");
  if (!identities || identities->entries.empty()) return fail("[identities] lists no device");
  for (const auto& [label, value] : identities->entries) {
    const auto values = parseIntegerList(value);
    // The count depends on the family, which therefore has to be parsed before this loop: three
    // integers for Dunro, two for Zorva.
    if (!values || values->size() != identitySize(package.family))
      return fail("identity '" + label + "': expected " +
                  std::to_string(identitySize(package.family)) + " integers");
    auto& identity = package.identities.emplace_back();
    for (const int64_t v : *values) {
      // The list holds 64-bit values; without this check 2147483648 would turn into a negative
      // number in the cast.
      if (v < INT32_MIN || v > INT32_MAX) return fail("identity '" + label + "': out of range");
      identity.push_back(static_cast<int32_t>(v));
    }
  }
  return package;
}

size_t identitySize(Family family) { return family == Family::Dunro ? 3 : 2; }

// Vectors are equal only if their lengths are too, so a two-part identity never fits a Dunro
// package.
bool Package::fits(const std::vector<int32_t>& identity) const {
  for (const auto& listed : identities)
    if (listed == identity) return true;
  return false;
}

PackageLoad loadPackage(std::string_view makerPath) {
  // Starts out as Bad, so only the Missing and Ok paths have to set a status.
  PackageLoad load;
  const std::string path = unixPath(makerPath);
  if (path.empty()) return load;  // Bad: nothing to open, and nothing worth a message
  const FileRead file = readFile(path);
  if (file.status == ReadStatus::Missing) {
    load.status = PackageStatus::Missing;
    return load;
  }
  // Holds the read error at first; parsePackage replaces it if the file was read but its text is
  // refused.
  std::string problem = file.error;
  auto package =
      file.status == ReadStatus::Ok ? parsePackage(file.content, &problem) : std::nullopt;
  if (!package) {
    load.error = "package '" + path + "': " + problem;
    reportOnce(path, load.error);
    return load;
  }
  package->path = path;
  // The image is looked for beside the package: "fw/a.ini" with image "b.bin" gives "fw/b.bin". An
  // absolute image name, or a package path without a slash, leaves the name as it is.
  const size_t slash = path.rfind('/');
  package->image = package->imageName.starts_with('/') || slash == std::string::npos
                       ? package->imageName
                       : path.substr(0, slash + 1) + package->imageName;
  load.status = PackageStatus::Ok;
  load.package = std::move(*package);
  return load;
}

bool checkImage(const Package& package, size_t* imageSize, std::string* error) {
  const FileRead file = readFile(package.image, size_t{64} << 20);
  if (file.status == ReadStatus::Missing) {
    *error = "firmware image '" + package.imageName + "' is missing";
    return false;
  }
  if (file.status == ReadStatus::Failed) {
    *error = "firmware image '" + package.imageName + "' cannot be read";
    return false;
  }
  const uint32_t crc = crc32(file.content);
  if (crc != package.crc) {
    *error = "firmware image '" + package.imageName + "' is damaged (CRC-32 " + hex(crc) +
             ", expected " + hex(package.crc) + ")";
    return false;
  }
  *imageSize = file.content.size();
  return true;
}

}  // namespace sim
