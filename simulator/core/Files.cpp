// POSIX file access: reads, atomic replacement by rename, and flock-based locking.
#include "simulator/core/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// Wraps POSIX calls into whole-file reads, replacement by rename and an exclusive lock, with
// failures turned into text through errno. Because describe reads errno, it has to run before any
// other call that may change it, such as close. readFile and fileVersion build versions the same
// way, so theirs can be compared.
std::string describe(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    // A signal interrupted the call before anything was written, so it is simply repeated.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // write may take only part of the data; the loop goes on with the rest.
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// timespec is a plain C struct with no comparison of its own; FileVersion needs this one.
bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileVersion versionOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

}  // namespace

bool FileVersion::operator==(const FileVersion& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified == other.modified && changed == other.changed;
}

std::optional<FileVersion> fileVersion(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return versionOf(info);
}

FileRead readFile(const std::string& path, size_t maxBytes) {
  FileRead result;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR)
      result.status = ReadStatus::Missing;
    else
      result.error = describe("cannot open", path);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = describe("cannot examine", path);
    ::close(fd);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = "'" + path + "' is not a regular file";
    ::close(fd);
    return result;
  }
  // Taken from the open descriptor, so it describes the file being read even if path is replaced
  // meanwhile.
  result.version = versionOf(info);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = describe("cannot read", path);
      break;
    }
    if (got == 0) {
      result.status = ReadStatus::Ok;
      break;
    }
    result.content.append(buffer, static_cast<size_t>(got));
    // Checked after appending: with the default limit, 1048576 bytes pass and one more fails.
    if (result.content.size() > maxBytes) {
      result.error = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
      break;
    }
  }
  ::close(fd);
  // A partial read is never handed out as content.
  if (result.status != ReadStatus::Ok) result.content.clear();
  return result;
}

bool replaceFile(const std::string& path, std::string_view content, std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "/a/bench.ini" gives "/a/.bench.ini.XXXXXX" and "bench.ini" gives "./.bench.ini.XXXXXX". It
  // must be the same folder because rename cannot cross file systems.
  std::string temporary = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = describe("cannot create a temporary file beside", path);
    return false;
  }
  struct stat old {};
  // With no old file there is no mode to copy, and the temporary file's own permissions stay.
  // fsync comes before the rename so that the new name does not point to unwritten data after a
  // crash.
  bool ok = (::stat(path.c_str(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0) &&
            writeAll(fd, content) && ::fsync(fd) == 0;
  if (!ok && error) *error = describe("cannot write", temporary);
  // close comes first in the expression so that it also runs after a failure.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error) *error = describe("cannot rename a temporary file over", path);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

FileLock::FileLock(const std::string& lockPath) {
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error_ = describe("cannot open the lock file", lockPath);
    return;
  }
  // Waits as long as another holder keeps the lock.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = describe("cannot lock", lockPath);
    ::close(fd_);
    // Makes locked() false and keeps the destructor from closing the descriptor again.
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace sim
