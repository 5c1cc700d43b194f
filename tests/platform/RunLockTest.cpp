// The run lock on real lock files: a second holder is refused until the first frees it, and a
// lock left by a process that has died is taken over.
#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/RunLock.h"

namespace {

TEST(RunLock, ASecondHolderIsRefusedUntilTheFirstFreesIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("run.lock"));
  LockFileRunLock first(path), second(path);

  ASSERT_TRUE(first.tryLock());
  EXPECT_FALSE(second.tryLock());
  first.unlock();
  EXPECT_TRUE(second.tryLock());
  second.unlock();
  EXPECT_FALSE(QFile::exists(path));
}

TEST(RunLock, LockOfADeadProcessIsTakenOver) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("run.lock"));
  // A lock file exactly as a live holder writes it, but naming a process that has ended.
  QByteArray contents;
  {
    QLockFile live(path);
    ASSERT_TRUE(live.tryLock(0));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    contents = file.readAll();
  }
  QProcess ended;
  qint64 deadPid = 0;
  QObject::connect(&ended, &QProcess::started, [&] { deadPid = ended.processId(); });
  ended.start(QStringLiteral("true"), {});
  ASSERT_TRUE(ended.waitForFinished());
  ASSERT_GT(deadPid, 0);
  contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
  QFile stale(path);
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write(contents);
  stale.close();

  LockFileRunLock lock(path);
  EXPECT_TRUE(lock.tryLock());
  // Our own live lock is not taken over, however old it is.
  LockFileRunLock other(path);
  EXPECT_FALSE(other.tryLock());
  lock.unlock();
}

TEST(RunLock, ALockThatCannotBeCreatedDoesNotStopTheRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The lock's folder is a file: nothing can be created in it.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  LockFileRunLock lock(dir.filePath(QStringLiteral("file/run.lock")));
  EXPECT_TRUE(lock.tryLock());
  lock.unlock();
}

TEST(RunLock, LiesInTheUsersRuntimeFolder) {
  EXPECT_EQ(LockFileRunLock().path(),
            qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/zorvaflash-run.lock"));
}

}  // namespace
