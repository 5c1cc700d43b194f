// Appends trace lines with one write each, so that lines of several threads and processes do
// not interleave; stops the process at a named call when asked to.
#include "simulator/core/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace sim {

namespace {

// ZORVAFLASH_SIM_STOP_AT="NAME#N": the Nth call of NAME stops the whole process (SIGSTOP) as
// it begins, so that a test can act at that moment and let it go on with SIGCONT.
void stopWhenAsked(const std::string& line) {
  const char* wanted = std::getenv("ZORVAFLASH_SIM_STOP_AT");
  if (wanted == nullptr || *wanted == '\0') return;
  const std::string target = wanted;
  const std::size_t hash = target.rfind('#');
  const std::string name = target.substr(0, hash);
  const int nth = hash == std::string::npos ? 1 : std::atoi(target.c_str() + hash + 1);
  if (line.compare(0, line.find(' '), name) != 0) return;
  static std::atomic<int> calls{0};
  if (++calls == nth) ::raise(SIGSTOP);
}

}  // namespace

void appendTraceLine(const std::string& line) {
  stopWhenAsked(line);
  const char* path = std::getenv("ZORVAFLASH_SIM_TRACE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + '\n';
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace sim
