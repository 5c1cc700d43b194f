// Tones without a sound device still last their duration; the current folder reports failures.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "platform/CurrentFolder.h"
#include "platform/Tones.h"

TEST(Tones, ToneBlocksForItsDurationWithOrWithoutASoundDevice) {
  AlsaTones tones;
  QElapsedTimer timer;
  timer.start();
  tones.beep(262, 120);
  // Only a lower bound: a busy machine may stretch the call, but a return before 120 ms fails.
  EXPECT_GE(timer.elapsed(), 120);
}

TEST(Tones, NoDurationReturnsAtOnce) {
  AlsaTones tones;
  QElapsedTimer timer;
  timer.start();
  tones.beep(262, 0);
  EXPECT_LT(timer.elapsed(), 100);
}

TEST(CurrentFolder, EntersAnExistingFolderAndThrowsForAMissingOneLeavingTheFolderUnchanged) {
  const QString before = QDir::currentPath();
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("marvo")));
  ProcessCurrentFolder folder;
  folder.set(temp.path());
  // A relative name, found only because the call before entered its parent.
  folder.set(QStringLiteral("marvo"));
  // The system reports the current folder with links resolved, so the expected path is made
  // canonical too.
  EXPECT_EQ(folder.get(), QDir(temp.path()).canonicalPath() + QStringLiteral("/marvo"));
  try {
    folder.set(QStringLiteral("absent"));
    ADD_FAILURE() << "entering a missing folder did not throw";
  } catch (const FolderError& error) {
    // The run's log names the folder and the system's reason.
    EXPECT_STREQ(error.what(), "cannot enter the folder \"absent\": No such file or directory");
  }
  EXPECT_EQ(folder.get(), QDir(temp.path()).canonicalPath() + QStringLiteral("/marvo"));
  // The current folder belongs to the whole process: without this, later tests would start in a
  // folder that temp removes when this test ends.
  folder.set(before);
}
