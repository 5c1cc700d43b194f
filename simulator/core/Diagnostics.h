// Messages about bad input files on standard error: one per version of a file, however often
// the file is read.
#pragma once

#include <string>

namespace sim {

// Prints "zorvaflash simulator: <message>" unless the same message was already printed for
// this version of path (same inode, size and modification time).
void reportOnce(const std::string& path, const std::string& message);

}  // namespace sim
