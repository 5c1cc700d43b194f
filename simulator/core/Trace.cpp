// Appends trace lines with one write each, so that lines of several threads and processes do
// not interleave.
#include "simulator/core/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace sim {

void appendTraceLine(const std::string& line) {
  const char* path = std::getenv("ZORVAFLASH_SIM_TRACE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + '\n';
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace sim
