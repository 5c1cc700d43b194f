// The text a programming run prints, and how it is cut into the pieces handed to the
// output callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator/core/Bench.h"
#include "simulator/core/Package.h"

namespace sim {

struct RunPlan {
  Family family = Family::Dunro;
  std::string device;  // display name
  int32_t serial = 0;
  std::string package;  // as selected
  Firmware from{};
  Firmware to{};
  std::string image;
  size_t imageSize = 0;
  uint32_t crc = 0;
  int32_t result = 0;    // non-zero: the run ends with an error line
  int32_t failAt = 100;  // percent of the blocks written before a failing run stops
};

constexpr size_t kBlockBytes = 256;

// The lines of the run, without line endings.
std::vector<std::string> progressLines(const RunPlan& plan);

// Joins the lines with the device's line endings and cuts the text as it says: Lines gives one
// line per piece; Bytes cuts every pieceBytes bytes (CR and LF may land in different pieces);
// Mixed repeats a pattern of a whole line, a line cut in two, and a piece of several lines.
std::vector<std::string> cutIntoPieces(const std::vector<std::string>& lines,
                                       const Programming& programming);

}  // namespace sim
