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
  folder.set(QStringLiteral("marvo"));
  EXPECT_EQ(folder.get(), QDir(temp.path()).canonicalPath() + QStringLiteral("/marvo"));
  EXPECT_THROW(folder.set(QStringLiteral("absent")), FolderError);
  EXPECT_EQ(folder.get(), QDir(temp.path()).canonicalPath() + QStringLiteral("/marvo"));
  folder.set(before);
}
