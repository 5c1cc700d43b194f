// Firmware packages: an INI file naming the device family, the firmware it installs, its
// image file with CRC-32, and the device identities it fits (format in simulator/README.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/core/Bench.h"

namespace sim {

size_t identitySize(Family family);

struct Package {
  std::string path;  // as opened, with '/' separators
  Family family = Family::Dunro;
  Firmware firmware{};
  std::string image;  // path of the image, relative to the same folder as path
  std::string imageName;
  uint32_t crc = 0;
  std::vector<std::vector<int32_t>> identities;
  bool fits(const std::vector<int32_t>& identity) const;
};

enum class PackageStatus { Ok, Missing, Bad };

struct PackageLoad {
  PackageStatus status = PackageStatus::Bad;
  Package package;
  std::string error;  // names the file when Bad
};

// The package's content, or a message saying what is wrong with it.
std::optional<Package> parsePackage(const std::string& text, std::string* error);

// Reads the package at a path in the maker's form (backslashes allowed), relative to the
// current folder. A bad file is reported on standard error once.
PackageLoad loadPackage(std::string_view makerPath);

// Checks that the image exists and has the package's CRC-32; false with a message otherwise.
bool checkImage(const Package& package, size_t* imageSize, std::string* error);

}  // namespace sim
