// Choosing the firmware folder on the readme page: offered where there is none, a choice starts
// the wizard over in it, and a folder that cannot be entered changes nothing.
#include <QFileDialog>
#include <QSettings>

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/CurrentFolder.h"
#include "tests/wizard/WizardFixture.h"

namespace {

// Runs the wizard against the process's real current folder and a settings file in a scratch
// directory, while the driver and flash libraries stay fakes. The starting folder and any
// remembered ones must be in place before show(), which builds the window. A choice then comes
// through the dialog, the recent-folders menu or the page's folderChosen signal. Its effect is
// read back from the current folder, the title, the readme text, the remembered list and the
// driver's call counters.
const QString kCaption = QStringLiteral("Vandrel Firmware update");

}  // namespace

class FolderChoice : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    ASSERT_TRUE(m_root.isValid());
    // Starts in a folder of its own that holds no firmware.
    m_start = folderWith(QStringLiteral("home"));
    // The base SetUp saved the earlier folder before making its own move, so the base TearDown
    // undoes this one too.
    QDir::setCurrent(m_start);
    // create() copies this pointer into the window's services, so it has to be set before the
    // window is built.
    firmwareFolder = &m_firmwareFolder;
  }

  // A folder below the scratch root; with `readme` it holds firmware.
  QString folderWith(const QString& name, const QByteArray& readme = {}) {
    const QString path = m_root.filePath(name);
    EXPECT_TRUE(QDir().mkpath(path));
    // Null, the default, means no file at all; an empty but non-null array would still create an
    // empty readme.txt.
    if (!readme.isNull()) {
      QFile file(path + QStringLiteral("/readme.txt"));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(readme);
    }
    return path;
  }

  QString readmeText() const { return ui.readme.readmeView->toPlainText(); }
  QStringList remembered() {
    return m_settings.value(QStringLiteral("recentFolders")).toStringList();
  }
  void remember(const QStringList& folders) {
    m_settings.setValue(QStringLiteral("recentFolders"), folders);
  }

  // Declared before the settings and the firmware folder: members are built in this order, and the
  // settings path is taken from m_root.
  QTemporaryDir m_root;
  QString m_start;

 private:
  QSettings m_settings{m_root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
  ProcessCurrentFolder m_processFolder;
  FirmwareFolder m_firmwareFolder{m_processFolder, m_settings};
};

TEST_F(FolderChoice, WithoutFirmwareTheReadmePageSaysSoAndTheDialogStartsOverInTheChosenFolder) {
  const QString chosen = folderWith(QStringLiteral("fw"), "Update steps\n");
  WizardWindow& window = show();
  const WizardControls::Readme& page = ui.readme;
  ASSERT_TRUE(page.folderChoice->isVisible());
  EXPECT_TRUE(page.folderMessage->text().contains(m_start));
  EXPECT_TRUE(page.folderMessage->text().contains(QStringLiteral("holds no firmware")));
  EXPECT_FALSE(page.recentFoldersButton->isVisible()) << "nothing was chosen before";
  EXPECT_EQ(readmeText(), QStringLiteral("No instructions were found - cannot find readme.txt"));
  EXPECT_EQ(window.windowTitle(), kCaption);
  // The count at start, from which the 4 after the choice is reckoned.
  EXPECT_EQ(driver.initialisations, 2);
  // Gives the list a selection, so that the zero checked after the choice shows it was dropped.
  ui.devices.page->SelectAllBtnClick();

  // The click returns with the dialog open: no loop of its own holds the window up.
  page.chooseFolderButton->click();
  QFileDialog* dialog = page.page->folderDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->directory().absolutePath(), m_start);
  dialog->selectFile(chosen);
  // QFileDialog's own accept() is protected; the call through QDialog is virtual and still reaches
  // it.
  static_cast<QDialog*>(dialog)->accept();  // as the dialog's Choose button does

  QTRY_COMPARE(window.windowTitle(), QStringLiteral("fw \u2014 ") + kCaption);
  EXPECT_EQ(QDir::currentPath(), chosen);
  QTRY_COMPARE(readmeText(), QStringLiteral("Update steps"));
  EXPECT_TRUE(page.folderChoice->isHidden());
  // As at start: the list rebuilt without a selection, the driver initialised once more.
  EXPECT_EQ(driver.unloads, 2);
  // Two initialisations at start and two more for the rebuild: 2 + 2 = 4.
  EXPECT_EQ(driver.initialisations, 4);
  EXPECT_EQ(ui.devices.deviceList->devices().selectedCount(), 0);
  EXPECT_EQ(ui.pages->currentIndex(), 0);
  // Asks the window, not the application, so the answer does not depend on the window being active
  // again after the dialog.
  EXPECT_EQ(window.focusWidget(), ui.pages);
  EXPECT_EQ(remembered(), QStringList{chosen});
}

TEST_F(FolderChoice, OffersTheFoldersChosenBeforeThatHoldFirmwareUnderTheirOwnNames) {
  // An ampersand and markup in a name are the name, not a shortcut or formatting.
  const QString odd = folderWith(QStringLiteral("A&B <b>fw"), "Odd\n");
  const QString empty = folderWith(QStringLiteral("empty"));
  const QString plain = folderWith(QStringLiteral("plain"), "Plain\n");
  // Of these four, "empty" has no readme.txt and "gone" was never created, which leaves odd and
  // plain, in that order.
  remember({odd, empty, m_root.filePath(QStringLiteral("gone")), plain});
  const QString start = folderWith(QStringLiteral("<i>start"));
  QDir::setCurrent(start);
  WizardWindow& window = show();
  const WizardControls::Readme& page = ui.readme;
  EXPECT_TRUE(page.folderMessage->text().contains(start));
  // Under QLabel's default format the "<i>" in the folder's name could be taken for markup and
  // vanish from the text.
  EXPECT_EQ(page.folderMessage->textFormat(), Qt::PlainText);

  ASSERT_TRUE(page.recentFoldersButton->isVisible());
  QStringList shown;
  // iconText() drops the shortcut marker, so the name comes back as "A&B <b>fw" only if the
  // action's text doubled its ampersand.
  for (QAction* action : page.recentFoldersMenu->actions()) shown << action->iconText();
  EXPECT_EQ(shown, (QStringList{odd, plain}));

  page.recentFoldersMenu->actions().constFirst()->trigger();
  QTRY_COMPARE(window.windowTitle(), QStringLiteral("A&B <b>fw \u2014 ") + kCaption);
  EXPECT_EQ(QDir::currentPath(), odd);
  EXPECT_EQ(readmeText(), QStringLiteral("Odd"));
  EXPECT_EQ(remembered().constFirst(), odd);
}

TEST_F(FolderChoice, AFolderThatCannotBeEnteredIsNamedOnThePageAndNothingElseChanges) {
  const QString file = m_root.filePath(QStringLiteral("firmware.bin"));
  // Opening for writing creates the file, and the temporary closes it at once; a plain file cannot
  // be entered as a folder, hence ENOTDIR.
  QFile(file).open(QIODevice::WriteOnly);
  struct Case {
    QString folder;
    int reason;  // said in the system's words
  };
  std::vector<Case> cases = {{m_root.filePath(QStringLiteral("missing")), ENOENT}, {file, ENOTDIR}};
  // Permissions do not hold back the superuser.
  const QString locked = folderWith(QStringLiteral("locked"), "Locked\n");
  if (geteuid() != 0) {
    // Entering a folder needs its execute permission, which read alone does not give. It does hold
    // a readme, so a lack of firmware cannot be the reason for the refusal.
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    cases.push_back({locked, EACCES});
  }
  WizardWindow& window = show();
  const WizardControls::Readme& page = ui.readme;
  const QString readme = readmeText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    // Emitted directly, without the dialog. The cases share one window, so each message must also
    // replace the one before.
    emit page.page->folderChosen(c.folder);
    ASSERT_TRUE(page.folderProblem->isVisible());
    EXPECT_EQ(page.folderProblem->text(),
              QStringLiteral("Cannot open the folder %1: %2")
                  .arg(c.folder, QString::fromLocal8Bit(std::strerror(c.reason))));
    EXPECT_EQ(QDir::currentPath(), m_start);
    EXPECT_EQ(window.windowTitle(), kCaption);
    EXPECT_EQ(readmeText(), readme);
    EXPECT_EQ(driver.initialisations, 2);
    EXPECT_TRUE(remembered().isEmpty());
  }
  // Given back so that the temporary directory can delete the folder and the readme in it.
  QFile::setPermissions(locked,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // The next good choice clears the complaint.
  emit page.page->folderChosen(folderWith(QStringLiteral("good")));
  EXPECT_TRUE(page.folderProblem->isHidden());
  // "good" has no readme.txt: a folder without firmware can still be entered, and the page then
  // names it as the current one.
  EXPECT_TRUE(page.folderMessage->text().contains(QStringLiteral("good")));
}

TEST_F(FolderChoice, AGivenFirmwareFolderIsNamedInTheTitleAndOffersNoOther) {
  const QString given = folderWith(QStringLiteral("fw"), "Steps\n");
  QDir::setCurrent(given);
  // Takes no path, so the current folder must already be the given one.
  firmwareFolder->adoptGivenFolder();
  WizardWindow& window = show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("fw \u2014 ") + kCaption);
  EXPECT_TRUE(ui.readme.folderChoice->isHidden());
  EXPECT_EQ(readmeText(), QStringLiteral("Steps"));
  EXPECT_EQ(QApplication::focusWidget(), ui.pages);
}
