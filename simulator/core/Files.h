// File access for the simulator: whole-file reads, atomic replacement, and the lock that
// serialises updates of one file across processes.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class ReadStatus { Ok, Missing, Failed };

// Tells one version of a file from another: a replacement by rename changes the inode, a
// write in place the size or the modification time.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};
  bool operator==(const FileVersion& other) const;
};

// The version of the file at path, or nullopt when there is no such file or it cannot be seen.
std::optional<FileVersion> fileVersion(const std::string& path);

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string content;
  std::string error;    // set when Failed
  FileVersion version;  // of the file that was read, when Ok
};

// Reads a whole regular file of at most maxBytes. Anything else (a FIFO, a device, a folder)
// fails without being waited on.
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
