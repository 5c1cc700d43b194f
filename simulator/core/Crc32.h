// CRC-32 as used by zip, gzip and zlib (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF): the checksum a firmware package gives for its image.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

uint32_t crc32(std::string_view bytes);

}  // namespace sim
