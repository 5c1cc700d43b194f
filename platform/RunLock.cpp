// The run lock: flock on a file in /run/lock, opened so that nothing put at its path can
// redirect it or make it wait; a lock that cannot be used keeps the run from starting.
#include "platform/RunLock.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LogCategories.h"

namespace {

// A link must not point the lock elsewhere, and opening a FIFO must not wait for a writer.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// flock works on a descriptor open for reading only, so read access is all any user needs:
// the file is readable by all and written by none. The mode is set again after creating it,
// because a umask such as 077 would keep other users from opening it and so from the lock.
constexpr mode_t kMode = 0644;

// Opens the lock file, creating it when it is missing. An existing file is opened without
// O_CREAT: in a sticky folder such as /run/lock the kernel may refuse O_CREAT on another user's
// file (fs.protected_regular), and O_EXCL makes creating it never open one.
int openLockFile(const QByteArray& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.constData(), kOpenFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.constData(), kOpenFlags | O_CREAT | O_EXCL, kMode);
    if (fd >= 0) {
      ::fchmod(fd, kMode);
      return fd;
    }
    if (errno != EEXIST) return -1;  // else another process created it just now
  }
  return -1;
}

QString reasonFor(int error) {
  switch (error) {
    case ELOOP:
      return QCoreApplication::translate("RunLock", "it is a symbolic link");
    case EACCES:
    case EPERM:
      return QCoreApplication::translate("RunLock", "permission denied");
    case ENOENT:
    case ENOTDIR:
      return QCoreApplication::translate("RunLock", "its folder does not exist");
    case EROFS:
      return QCoreApplication::translate("RunLock", "the file system is read-only");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

RunLockResult unavailable(const QString& path, const QString& reason) {
  qCWarning(lcDesktop) << "the run lock" << path << "cannot be used:" << reason;
  return {RunLockResult::Unavailable,
          QCoreApplication::translate(
              "RunLock",
              "No device was programmed: the lock that allows one update at a time on this "
              "computer cannot be used (%1: %2). Ask the administrator to restore it, or set "
              "ZORVAFLASH_RUN_LOCK to another file for every program that updates these "
              "devices.")
              .arg(path, reason)};
}

}  // namespace

LockFileRunLock::LockFileRunLock(QString path)
    : m_path(path.isEmpty() ? defaultPath() : std::move(path)) {}

LockFileRunLock::~LockFileRunLock() { unlock(); }

QString LockFileRunLock::defaultPath() {
  const QString chosen = qEnvironmentVariable("ZORVAFLASH_RUN_LOCK");
  return chosen.isEmpty() ? QStringLiteral("/run/lock/zorvaflash.lock") : chosen;
}

RunLockResult LockFileRunLock::tryLock() {
  if (m_fd >= 0) return {};
  const int fd = openLockFile(QFile::encodeName(m_path));
  if (fd < 0) return unavailable(m_path, reasonFor(errno));
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return unavailable(m_path, QCoreApplication::translate("RunLock", "it is not a regular file"));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      qCDebug(lcDesktop) << "another run holds" << m_path;
      return {RunLockResult::HeldByAnotherRun, {}};
    }
    return unavailable(m_path, reasonFor(error));
  }
  m_fd = fd;
  qCDebug(lcDesktop) << "run lock taken:" << m_path;
  return {};
}

void LockFileRunLock::unlock() {
  if (m_fd < 0) return;
  // Closing gives the lock back. The file stays: removing it would let a process that opened
  // it just before lock an inode that the next process no longer finds.
  ::close(m_fd);
  m_fd = -1;
  qCDebug(lcDesktop) << "run lock freed:" << m_path;
}
