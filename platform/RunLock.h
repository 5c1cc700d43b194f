// One programming run at a time on this computer: two windows programming at once could write
// to the same device.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

class RunLock {
 public:
  virtual ~RunLock() = default;
  // False when another process (or another window) holds the lock. A lock that cannot be
  // created at all (no runtime folder) does not stop the run.
  virtual bool tryLock() = 0;
  virtual void unlock() = 0;
};

// A lock file in the user's runtime folder. A lock left by a process that has died is taken
// over; a live run's lock never goes stale, however long the run takes.
class LockFileRunLock : public RunLock {
 public:
  // `path` defaults to "zorvaflash-run.lock" in the user's runtime folder.
  explicit LockFileRunLock(QString path = {});
  bool tryLock() override;
  void unlock() override;
  QString path() const { return m_path; }

 private:
  QString m_path;
  std::unique_ptr<QLockFile> m_file;
};
