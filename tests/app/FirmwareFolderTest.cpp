// The firmware folder: which folders count as holding firmware, the remembered choices, entering
// a chosen folder, and the title that names it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "app/FirmwareFolder.h"
#include "mocks/FakePlatform.h"
#include "mocks/QtPrinters.h"
#include "mocks/TextlessFolder.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"Vandrel Firmware update"_s;

class FirmwareFolderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

  // A folder below the scratch root with the given files (and their subfolders) in it.
  QString folderWith(const QString& name, const QStringList& files = {}) {
    const QString folder = m_root.filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& file : files) {
      const QString path = folder + u'/' + file;
      QDir().mkpath(QFileInfo(path).path());
      QFile out(path);
      EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    return folder;
  }

  QString settingsFile() const { return m_root.filePath(u"settings.ini"_s); }

  QTemporaryDir m_root;
  FakeCurrentFolder m_current;
  QSettings m_settings{settingsFile(), QSettings::IniFormat};
  FirmwareFolder m_folder{m_current, m_settings};
};

TEST_F(FirmwareFolderTest, RecognisesThePackagesOfBothFamiliesAndTheInstructions) {
  struct Case {
    QStringList files;
    bool holds;
  };
  const Case cases[] = {
      {{}, false},
      {{u"zorvaflash.ini"_s}, true},
      {{u"dunroflash.ini"_s}, true},
      {{u"mzorva/zorvaflash.ini"_s}, true},
      {{u"marvo/dunroflash.ini"_s}, true},
      {{u"marvov2/dunroflash.ini"_s}, true},
      {{u"readme.txt"_s}, true},
      // A family's INI in the other family's subfolder is no package the update can use.
      {{u"mzorva/dunroflash.ini"_s, u"marvo/zorvaflash.ini"_s}, false},
      {{u"other/zorvaflash.ini"_s, u"ReleaseNotes.txt"_s, u"firmware.bin"_s}, false},
      // Names are exact, as the libraries are given them.
      {{u"ZorvaFlash.ini"_s, u"README.TXT"_s}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = folderWith(QString::number(n++), c.files);
    EXPECT_EQ(FirmwareFolder::holdsFirmware(folder), c.holds) << c.files.join(u", ").toStdString();
  }
  // Folders named like a package are not one.
  EXPECT_FALSE(FirmwareFolder::holdsFirmware(folderWith(u"dirs"_s, {u"readme.txt/x"_s})));
  EXPECT_FALSE(FirmwareFolder::holdsFirmware(m_root.filePath(u"missing"_s)));

  m_current.folder = folderWith(u"fw"_s, {u"marvo/dunroflash.ini"_s});
  EXPECT_TRUE(m_folder.currentHoldsFirmware());
  m_current.folder = folderWith(u"home"_s);
  EXPECT_FALSE(m_folder.currentHoldsFirmware());
}

TEST_F(FirmwareFolderTest, EntersAChosenFolderAndNamesItInTheTitle) {
  EXPECT_EQ(m_folder.windowTitle(kCaption), kCaption);
  EXPECT_FALSE(m_folder.isNamed());

  const QString fw = folderWith(u"fw"_s);
  m_folder.choose(fw);
  EXPECT_EQ(m_current.history, QStringList{fw});
  EXPECT_EQ(m_folder.windowTitle(kCaption), u"fw \u2014 Vandrel Firmware update"_s);

  // A relative choice is taken from the current folder and remembered as an absolute path.
  m_current.folder = m_root.path();
  const QString sub = folderWith(u"sub folder"_s);
  m_folder.choose(u"./sub folder/"_s);
  EXPECT_EQ(m_current.history.last(), sub);
  EXPECT_EQ(m_folder.recentFolders().first(), sub);
  EXPECT_EQ(m_folder.windowTitle(kCaption), u"sub folder \u2014 Vandrel Firmware update"_s);

  m_folder.choose(u"/"_s);
  EXPECT_EQ(m_folder.windowTitle(kCaption), u"/ \u2014 Vandrel Firmware update"_s);
}

TEST_F(FirmwareFolderTest, AFolderThatCannotBeEnteredChangesNothing) {
  const QString fw = folderWith(u"fw"_s);
  m_folder.choose(fw);
  const QString locked = folderWith(u"locked"_s);
  m_current.failOn = locked;
  EXPECT_THROW(m_folder.choose(locked), FolderError);
  EXPECT_EQ(m_current.folder, fw);
  EXPECT_EQ(m_folder.recentFolders(), QStringList{fw});
  EXPECT_EQ(m_folder.windowTitle(kCaption), u"fw \u2014 Vandrel Firmware update"_s);
}

TEST_F(FirmwareFolderTest, AFolderGivenAtStartIsNamedAndRemembered) {
  m_current.folder = folderWith(u"given"_s) + u"/"_s;
  m_folder.adoptGivenFolder();
  EXPECT_EQ(m_folder.windowTitle(kCaption), u"given \u2014 Vandrel Firmware update"_s);
  EXPECT_EQ(m_folder.recentFolders(), QStringList{m_root.filePath(u"given"_s)});
}

TEST_F(FirmwareFolderTest, RemembersTheLastFiveMostRecentFirstWithoutRepeatsOrVanishedFolders) {
  QStringList folders;
  for (int i = 0; i < 7; ++i) folders << folderWith(u"f%1"_s.arg(i));
  for (const QString& folder : folders) m_folder.choose(folder);
  EXPECT_EQ(m_folder.recentFolders(),
            (QStringList{folders[6], folders[5], folders[4], folders[3], folders[2]}));

  // Choosing one again moves it to the front instead of listing it twice.
  m_folder.choose(folders[3]);
  EXPECT_EQ(m_folder.recentFolders(),
            (QStringList{folders[3], folders[6], folders[5], folders[4], folders[2]}));

  // A removed folder is no longer offered, and its place goes to the next choice.
  ASSERT_TRUE(QDir(folders[5]).removeRecursively());
  EXPECT_EQ(m_folder.recentFolders(),
            (QStringList{folders[3], folders[6], folders[4], folders[2]}));
  m_folder.choose(folders[0]);
  EXPECT_EQ(m_folder.recentFolders(),
            (QStringList{folders[0], folders[3], folders[6], folders[4], folders[2]}));

  // The next start finds them in the settings file.
  m_settings.sync();
  QSettings reopened(settingsFile(), QSettings::IniFormat);
  FakeCurrentFolder current;
  EXPECT_EQ(FirmwareFolder(current, reopened).recentFolders(), m_folder.recentFolders());
}

TEST_F(FirmwareFolderTest, ToleratesDamagedSettings) {
  m_settings.setValue(u"recentFolders"_s, u"not a list"_s);
  EXPECT_TRUE(m_folder.recentFolders().isEmpty());
  const QString fw = folderWith(u"fw"_s);
  m_settings.setValue(u"recentFolders"_s, QStringList{QString(), fw, fw, u"relative"_s});
  EXPECT_EQ(m_folder.recentFolders(), QStringList{fw});
}

}  // namespace

namespace {

// Started inside a folder whose name is not valid text, the wizard still sees the firmware there.
TEST(FirmwareFolderBytes, TheCurrentFolderIsLookedIntoWhateverItsName) {
  const TextlessFolder textless;
  ASSERT_TRUE(textless.made());
  const QByteArray& folder = textless.path();
  const QByteArray readme = folder + "/readme.txt";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(readme.constData(), "w"), std::fclose);
  ASSERT_NE(file, nullptr);
  file.reset();
  ProcessCurrentFolder current;
  const QByteArray before = current.native();
  current.setNative(folder);
  QTemporaryDir settingsFolder;
  QSettings settings(settingsFolder.filePath(u"settings.ini"_s), QSettings::IniFormat);

  const bool holds = FirmwareFolder(current, settings).currentHoldsFirmware();
  current.setNative(before);

  EXPECT_TRUE(holds);
}

}  // namespace
