// File access for the simulator: whole-file reads, atomic replacement, and the lock that
// serialises updates of one file across processes.
#pragma once

#include <string>
#include <string_view>

namespace sim {

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string content;
  std::string error;  // set when Failed
};

// Reads a whole file of at most maxBytes.
FileRead readFile(const std::string& path, size_t maxBytes = size_t{1} << 20);

// Replaces the content of path: writes a temporary file in the same folder (keeping the old
// file's permissions), flushes it to disk, and renames it over path.
bool replaceFile(const std::string& path, std::string_view content, std::string* error);

// An exclusive flock on a lock file, held while the object lives.
class FileLock {
 public:
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace sim
