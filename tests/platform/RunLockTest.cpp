// The run lock on real files and processes: a holder in another process is seen, its lock is
// free as soon as it is killed, another user shares it, and nothing at the lock's path (a FIFO,
// a link, a folder, a file or folder the user may not use) can make it wait, point it elsewhere
// or pass for a lock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RunLock.h"

namespace {

class RunLockTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path() const { return dir.filePath(QStringLiteral("zorvaflash.lock")); }
  QTemporaryDir dir;
};

// How a child process fared: 't' took the lock, 'h' found it held, 'u' found it unavailable,
// 'x' could not set itself up.
char stateOf(const RunLockResult& result) {
  return result.state == RunLockResult::Taken              ? 't'
         : result.state == RunLockResult::HeldByAnotherRun ? 'h'
                                                           : 'u';
}

// A process of its own that tries the lock at `path` (after `setUp`, when given) and then holds
// on until it is killed. It makes only system calls and our lock's: little else is safe in the
// child of a process with threads.
class Child {
 public:
  explicit Child(const QString& path, const std::function<bool()>& setUp = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      const char answer = setUp && !setUp() ? 'x' : stateOf((new LockFileRunLock(path))->tryLock());
      [[maybe_unused]] const ssize_t written = ::write(fds[1], &answer, 1);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    if (m_pid > 0 && ::read(fds[0], &m_state, 1) != 1) m_state = 'x';
    ::close(fds[0]);
  }
  ~Child() { kill(); }
  char state() const { return m_state; }
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }

 private:
  pid_t m_pid = 0;
  char m_state = 'x';
};

TEST_F(RunLockTest, AHolderInAnotherProcessIsSeenUntilItIsKilled) {
  Child other(path());
  ASSERT_EQ(other.state(), 't');

  LockFileRunLock lock(path());
  const RunLockResult refused = lock.tryLock();
  EXPECT_EQ(refused.state, RunLockResult::HeldByAnotherRun);
  EXPECT_TRUE(refused.problem.isEmpty());

  // Killed without a chance to clean up: the kernel gives the lock back, nothing is stale.
  other.kill();
  EXPECT_EQ(lock.tryLock().state, RunLockResult::Taken);
  EXPECT_EQ(lock.tryLock().state, RunLockResult::Taken);  // asking again while holding it
  LockFileRunLock second(path());
  EXPECT_EQ(second.tryLock().state, RunLockResult::HeldByAnotherRun);  // also in one process
  lock.unlock();
  EXPECT_EQ(second.tryLock().state, RunLockResult::Taken);
  second.unlock();
  EXPECT_TRUE(QFileInfo(path()).isFile());  // left for the next run: never removed
}

// Whatever lies at the path, the answer comes at once and names the path and the way out.
TEST_F(RunLockTest, WhatIsNoLockFileIsNeitherWaitedOnNorFollowed) {
  const QString target = dir.filePath(QStringLiteral("target"));
  const QString fifo = dir.filePath(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(target, link));
  const QString folder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(folder));

  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {fifo, "it is not a regular file"},
      {link, "it is a symbolic link"},
      {folder, "it is not a regular file"},
      {dir.filePath(QStringLiteral("absent/zorvaflash.lock")), "its folder does not exist"},
  };
  for (const auto& c : cases) {
    LockFileRunLock lock(c.path);
    const RunLockResult result = lock.tryLock();
    EXPECT_EQ(result.state, RunLockResult::Unavailable) << c.path.toStdString();
    EXPECT_TRUE(result.problem.contains(c.path)) << result.problem.toStdString();
    EXPECT_TRUE(result.problem.contains(QString::fromUtf8(c.reason)))
        << result.problem.toStdString();
    EXPECT_TRUE(result.problem.contains(QStringLiteral("ZORVAFLASH_RUN_LOCK")));
    lock.unlock();
  }
  EXPECT_FALSE(QFile::exists(target));  // the link's target was not created
}

TEST_F(RunLockTest, IsCreatedReadableByEveryUserWhateverTheUmask) {
  const mode_t previous = ::umask(077);
  {
    LockFileRunLock lock(path());
    EXPECT_EQ(lock.tryLock().state, RunLockResult::Taken);
  }
  ::umask(previous);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644U);
}

constexpr uid_t kNobody = 65534;
// For a child process: becomes the user "nobody", with no supplementary group.
bool asNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// One lock for the whole computer: a run of another user (here "nobody") and one of root see
// each other, whoever created the file, in a folder open to all like /run/lock.
TEST_F(RunLockTest, ASecondUserSharesTheLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  const QString shared = dir.filePath(QStringLiteral("lock"));
  ASSERT_TRUE(QDir().mkdir(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  const QString path = shared + QStringLiteral("/zorvaflash.lock");

  {
    LockFileRunLock root(path);
    ASSERT_EQ(root.tryLock().state, RunLockResult::Taken);  // created by root
    EXPECT_EQ(Child(path, asNobody).state(), 'h');
  }
  {
    Child nobody(path, asNobody);
    ASSERT_EQ(nobody.state(), 't');
    LockFileRunLock root(path);
    EXPECT_EQ(root.tryLock().state, RunLockResult::HeldByAnotherRun);
  }
  // Created by the other user: root still opens it, without following or creating anything.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(Child(path, asNobody).state(), 't');
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  LockFileRunLock root(path);
  EXPECT_EQ(root.tryLock().state, RunLockResult::Taken);
}

// Another user's file that only its owner may read, and a missing lock in a folder the user may
// not write to: the lock is unavailable, never taken for another run's. Root may open anything,
// so the user is "nobody" in a process of its own.
TEST_F(RunLockTest, WithoutPermissionTheLockIsUnavailable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QByteArray ownersOnly = QFile::encodeName(dir.filePath(QStringLiteral("private.lock")));
  const int fd = ::open(ownersOnly.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const QString closedFolder = dir.filePath(QStringLiteral("closed"));
  ASSERT_TRUE(QDir().mkdir(closedFolder));
  ASSERT_EQ(::chmod(QFile::encodeName(closedFolder).constData(), 0755), 0);

  EXPECT_EQ(Child(QFile::decodeName(ownersOnly), asNobody).state(), 'u');
  EXPECT_EQ(Child(closedFolder + QStringLiteral("/zorvaflash.lock"), asNobody).state(), 'u');
  EXPECT_FALSE(QFile::exists(closedFolder + QStringLiteral("/zorvaflash.lock")));
}

TEST(RunLock, IsOneForTheWholeComputer) {
  const QByteArray chosen = qgetenv("ZORVAFLASH_RUN_LOCK");
  qunsetenv("ZORVAFLASH_RUN_LOCK");
  EXPECT_EQ(LockFileRunLock().path(), QStringLiteral("/run/lock/zorvaflash.lock"));
  qputenv("ZORVAFLASH_RUN_LOCK", "/elsewhere/test.lock");
  EXPECT_EQ(LockFileRunLock().path(), QStringLiteral("/elsewhere/test.lock"));
  if (chosen.isNull())
    qunsetenv("ZORVAFLASH_RUN_LOCK");
  else
    qputenv("ZORVAFLASH_RUN_LOCK", chosen);
}

}  // namespace
