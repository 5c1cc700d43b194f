// One programming run at a time on this computer, whoever runs it: two programs writing at once
// could write to the same device.
#pragma once

#include <QString>

struct RunLockResult {
  enum State {
    Taken,
    HeldByAnotherRun,
    // The lock cannot be used for another reason (a link, a FIFO or a folder at its path, no
    // permission, a read-only folder): the run must not start, since nothing would keep a
    // second one off the same devices.
    Unavailable,
  };
  State state = Taken;
  // For Unavailable: one line for the log, in plain words, naming the lock's path and the way
  // out.
  QString problem;
};

class RunLock {
 public:
  virtual ~RunLock() = default;
  // Never waits: answers at once whether this run may go on.
  virtual RunLockResult tryLock() = 0;
  // Harmless when the lock is not held.
  virtual void unlock() = 0;
};

// A kernel lock (flock) on a file that every user can open: the kernel gives it back when the
// holding process ends however it ends, so there is no stale owner to guess about.
class LockFileRunLock : public RunLock {
 public:
  // `path` defaults to defaultPath().
  explicit LockFileRunLock(QString path = {});
  ~LockFileRunLock() override;
  LockFileRunLock(const LockFileRunLock&) = delete;
  LockFileRunLock& operator=(const LockFileRunLock&) = delete;

  // /run/lock/zorvaflash.lock, the place for locks shared by every user of the computer;
  // $ZORVAFLASH_RUN_LOCK names another, for test sessions that must not meet each other.
  static QString defaultPath();

  RunLockResult tryLock() override;
  void unlock() override;
  QString path() const { return m_path; }

 private:
  QString m_path;
  int m_fd = -1;
};
