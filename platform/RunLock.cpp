// The run lock on QLockFile.
#include "platform/RunLock.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/LogCategories.h"

LockFileRunLock::LockFileRunLock(QString path) : m_path(std::move(path)) {
  if (m_path.isEmpty()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_path = QDir(folder).filePath(QStringLiteral("zorvaflash-run.lock"));
  }
}

bool LockFileRunLock::tryLock() {
  auto file = std::make_unique<QLockFile>(m_path);
  // A run lasts as long as its devices take; only a dead owner makes the lock stale.
  file->setStaleLockTime(0);
  if (!file->tryLock(0)) {
    if (file->error() == QLockFile::LockFailedError) {
      qCDebug(lcDesktop) << "another run holds" << m_path;
      return false;
    }
    // A lock that cannot be written must not stop every run on this computer.
    qCWarning(lcDesktop) << "cannot create the run lock" << m_path << "error" << file->error()
                         << "- the run goes on without it";
    return true;
  }
  m_file = std::move(file);
  qCDebug(lcDesktop) << "run lock taken:" << m_path;
  return true;
}

void LockFileRunLock::unlock() {
  if (m_file == nullptr) return;
  m_file->unlock();
  m_file.reset();
  qCDebug(lcDesktop) << "run lock freed:" << m_path;
}
