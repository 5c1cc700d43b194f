// Once-per-file-version reporting on standard error.
#include "simulator/core/Diagnostics.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace sim {

// Prints a message once per process for each file version, remembering message and version
// together as keys in a set that is shared between threads and never shrinks. When stat fails, the
// message alone is the key.
void reportOnce(const std::string& path, const std::string& message) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  struct stat info {};
  std::string key = message;
  if (::stat(path.c_str(), &info) == 0)
    key += '\n' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_size) + ':' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec);
  const std::lock_guard lock(mutex);
  if (reported.insert(key).second)
    std::fprintf(stderr, "zorvaflash simulator: %s\n", message.c_str());
}

}  // namespace sim
