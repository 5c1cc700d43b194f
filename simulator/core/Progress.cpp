// Progress text of a simulated programming run.
#include "simulator/core/Progress.h"

#include <cstdio>

namespace sim {

namespace {

// Makes up the text of a programming run and cuts it into pieces for output. progressLines turns a
// RunPlan into lines without endings; cutIntoPieces then adds an ending to each according to its
// position and splits or groups the result. Neither keeps state, so equal arguments give equal
// pieces.
std::string hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string lineEnd(LineEnd style, size_t line) {
  switch (style) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::CrLf:
      return "\r\n";
    case LineEnd::Mixed:
      break;
  }
  return line % 3 == 0 ? "\r\n" : "\n";
}

}  // namespace

std::vector<std::string> progressLines(const RunPlan& plan) {
  const bool older = plan.family == Family::Dunro;
  // Rounds up: 600 bytes give (600 + 255) / 256 = 3 blocks. An empty image still counts as one
  // block.
  const size_t blocks = plan.imageSize == 0 ? 1 : (plan.imageSize + kBlockBytes - 1) / kBlockBytes;
  std::vector<std::string> lines = {
      older ? "dunro flash 2.4.1" : "zorva flash 1.7.0",
      "Device: " + plan.device + ", serial " + std::to_string(plan.serial),
      "Package: " + plan.package + ", firmware " + showFirmware(plan.from) + " -> " +
          showFirmware(plan.to),
      "Image: " + plan.image + ", " + std::to_string(plan.imageSize) + " bytes, CRC-32 " +
          hex(plan.crc) + " OK",
      older ? "Entering boot loader..." : "Switching device to update mode...",
      "Erasing flash...",
  };
  const bool fails = plan.result != 0;
  // Rounds down: with 3 blocks and failAt 50, 150 / 100 = 1 block is written and the error names
  // block 2. At 100 all blocks are written and the failure shows up in verification instead.
  const size_t written = fails ? blocks * static_cast<size_t>(plan.failAt) / 100 : blocks;
  for (size_t block = 1; block <= written; ++block)
    lines.push_back("Writing block " + std::to_string(block) + " of " + std::to_string(blocks) +
                    "...");
  if (fails && written < blocks) {
    lines.push_back("Error: block " + std::to_string(written + 1) +
                    " was not acknowledged by the device, update aborted (code " +
                    std::to_string(plan.result) + ").");
    return lines;
  }
  lines.push_back("Verifying...");
  if (fails) {
    lines.push_back("Error: verification failed (code " + std::to_string(plan.result) + ").");
    return lines;
  }
  lines.push_back("Programming complete. Restart the device to activate firmware " +
                  showFirmware(plan.to) + ".");
  return lines;
}

// Joined together, the pieces give the complete text in order, and no piece is empty.
std::vector<std::string> cutIntoPieces(const std::vector<std::string>& lines,
                                       const Programming& programming) {
  std::vector<std::string> pieces;
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) pieces.push_back(std::move(pending));
    // A moved-from string has an unspecified value, so it is cleared before it is used again.
    pending.clear();
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string text = lines[i] + lineEnd(programming.lineEnd, i);
    switch (programming.pieces) {
      case Pieces::Lines:
        pending = text;
        flush();
        break;
      case Pieces::Bytes:
        pending += text;
        break;
      case Pieces::Mixed:
        // Line 0: whole; 1: cut in two, the rest starting the next piece; 2 and 3: together.
        if (i % 4 == 1) {
          pending += text.substr(0, text.size() / 2);
          flush();
          pending = text.substr(text.size() / 2);
        } else {
          pending += text;
          if (i % 4 != 2) flush();
        }
        break;
    }
  }
  if (programming.pieces == Pieces::Bytes) {
    // A size below 1 becomes 1, otherwise the loop would not advance properly.
    const auto size = static_cast<size_t>(programming.pieceBytes > 0 ? programming.pieceBytes : 1);
    for (size_t at = 0; at < pending.size(); at += size) pieces.push_back(pending.substr(at, size));
    pending.clear();
  }
  // In Mixed, text is still pending when the last line falls on position 1 or 2 of the pattern.
  flush();
  return pieces;
}

}  // namespace sim
