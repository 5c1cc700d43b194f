// The window at start, under the keyboard (Enter, Escape, Ctrl+A, F5, Alt with a letter, the
// text views) and on a device change.
#include <QTest>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>

#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/DeviceChangeSource.h"

#include "tests/wizard/WizardFixture.h"

namespace {

void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(target, key, modifiers);
}

}  // namespace

TEST_F(WizardFixture, AppearsOnTheReadmePageWithTheReadmeAndTheListBuilt) {
  writeReadme("Update instructions\r\nStep one\n");
  WizardWindow& window = show();
  EXPECT_EQ(ui.pages->currentIndex(), 0);
  EXPECT_EQ(ui.readme.readmeView->toPlainText(), QStringLiteral("Update instructions\nStep one"));
  EXPECT_EQ(ui.devices.deviceList->devices().rowCount(), 3);
  EXPECT_TRUE(ui.nextButton->isEnabled());
  EXPECT_FALSE(ui.backButton->isEnabled());
  EXPECT_TRUE(ui.closeButton->isEnabled());
  EXPECT_EQ(driver.unloads, 1);
  EXPECT_EQ(driver.initialisations, 2);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vandrel Firmware update"));
  EXPECT_EQ(window.size(), QSize(800, 433));
}

TEST_F(WizardFixture, EnterGoesToTheNextPageUnlessATextViewHasTheFocus) {
  WizardWindow& window = show();
  ui.pages->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(ui.pages->currentIndex(), 1);

  window.BackBtnClick();
  ui.readme.readmeView->setFocus();
  key(ui.readme.readmeView, Qt::Key_Return);
  EXPECT_EQ(ui.pages->currentIndex(), 0);
  EXPECT_EQ(ui.readme.readmeView->toPlainText(),
            QStringLiteral("No instructions were found - cannot find readme.txt\n"));
}

TEST_F(WizardFixture, EscapeInTheReadmeViewDoesNotCloseButElsewhereItDoes) {
  WizardWindow& window = show();
  ui.readme.readmeView->setFocus();
  key(ui.readme.readmeView, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  ui.pages->setFocus();
  key(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WizardFixture, CtrlAInTheReadmeViewSelectsEveryDeviceRowNotTheText) {
  writeReadme("Some text\n");
  show();
  ui.readme.readmeView->setFocus();
  key(ui.readme.readmeView, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(ui.devices.deviceList->devices().selectedCount(), 3);
  EXPECT_FALSE(ui.readme.readmeView->textCursor().hasSelection());
}

TEST_F(WizardFixture, EnterOnTheUpdatePageWithNextDisabledDoesNothing) {
  WizardWindow& window = show();
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  ASSERT_EQ(ui.pages->currentIndex(), 3);
  ASSERT_FALSE(ui.nextButton->isEnabled());
  ui.pages->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(ui.pages->currentIndex(), 3);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("No devices are selected."));
}

TEST_F(WizardFixture, F5RebuildsTheListOnEveryPageAndDropsTheSelection) {
  WizardWindow& window = show();
  ui.devices.page->SelectAllBtnClick();
  for (int page = 0; page < 4; ++page) {
    const int unloadsBefore = driver.unloads;
    ui.pages->setFocus();
    key(&window, Qt::Key_F5);
    EXPECT_EQ(driver.unloads, unloadsBefore + 1) << "page " << page;
    EXPECT_EQ(ui.devices.deviceList->devices().selectedCount(), 0);
    window.NextBtnClick();
  }
}

TEST_F(WizardFixture, ADeviceChangeMessageRebuildsTheListAndIsAnsweredWithOne) {
  WizardWindow& window = show();
  ui.devices.page->SelectAllBtnClick();
  driver.devices.pop_back();
  DeviceChangeMessage message{DeviceChangeEvent::RemoveComplete, QStringLiteral("usb"), 0};
  window.WMDeviceChange(message);
  EXPECT_EQ(message.result, 1);
  EXPECT_EQ(ui.devices.deviceList->devices().rowCount(), 2);
  EXPECT_EQ(ui.devices.deviceList->devices().selectedCount(), 0);
}

// The devices a run programs are fixed at Start: Ctrl+A pressed on the update page while a
// device is written (to copy log text, say) selects nothing and programs nothing more.
TEST_F(WizardFixture, CtrlADuringARunChangesNeitherTheSelectionNorTheRun) {
  WizardWindow& window = show();
  DeviceModel& devices = ui.devices.deviceList->devices();
  devices.setSelected(0, true);
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  std::promise<int> pressed;
  EXPECT_CALL(zorva, DoProgramZorva(QStringLiteral("tolmi"), 0)).WillOnce([&] {
    QMetaObject::invokeMethod(&window, [&] {
      key(&window, Qt::Key_A, Qt::ControlModifier);
      pressed.set_value(devices.selectedCount());
    });
    return pressed.get_future().get() == 1 ? 0 : 9;
  });
  EXPECT_CALL(dunro, DoProgram(testing::_)).Times(0);
  EXPECT_CALL(dunro, cleanup_and_reset(testing::_)).Times(0);
  EXPECT_CALL(zorva, DoProgramZorva(QStringLiteral("tolmir"), testing::_)).Times(0);

  ui.update.programButton->click();

  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
}

// "Update History..." is in the log's context menu, within reach after any run, and opening it
// while a device is written does not hold the run.
TEST_F(WizardFixture, TheLogOffersTheHistoryWhichOpensWithoutHoldingARun) {
  WizardWindow& window = show();
  ui.devices.deviceList->devices().setSelected(0, true);
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  const std::unique_ptr<QMenu> menu(ui.update.log->createContextMenu({1, 1}));
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_EQ(actions.at(actions.size() - 2), ui.update.historyAction);
  EXPECT_EQ(actions.last()->text(), QStringLiteral("Save Log As..."));

  // The device's call returns only once the window has come back from opening the dialog.
  std::promise<void> opened;
  EXPECT_CALL(zorva, DoProgramZorva(QStringLiteral("tolmi"), 0)).WillOnce([&] {
    QMetaObject::invokeMethod(&window, [&] {
      ui.update.historyAction->trigger();
      opened.set_value();
    });
    opened.get_future().wait();
    return 0;
  });
  ui.update.programButton->click();

  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
  const auto dialogs = window.findChildren<QDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs.front()->isVisible());
}

namespace {

// Whether `button` was clicked by a key: a shortcut presses it at once and releases it later.
bool pressedByKey(const QPushButton* button, const QSignalSpy& clicks) {
  return button->isDown() || !clicks.isEmpty();
}

}  // namespace

// Alt with a caption's underlined letter clicks the enabled control of the showing page or the
// bottom bar that carries it, and nothing else; the letter of a disabled or hidden control is
// never typed into the readme or the log that has the focus.
TEST_F(WizardFixture, AltWithALetterActsOnlyOnEnabledControlsOfTheShowingPage) {
  writeReadme("Instructions\n");
  WizardWindow& window = show();
  const struct {
    const char* name;
    QPushButton* button;
  } buttons[] = {{"Back", ui.backButton},
                 {"Next", ui.nextButton},
                 {"Refresh", ui.devices.refreshButton},
                 {"Select All", ui.devices.selectAllButton},
                 {"Select None", ui.devices.selectNoneButton},
                 {"Start Upgrade", ui.update.programButton}};
  // No device is selected: on the update page Start Upgrade and Next are disabled.
  const struct {
    int page;
    Qt::Key letter;
    const char* clicks;  // the button's name; null for none
  } cases[] = {
      {0, Qt::Key_B, nullptr},      {0, Qt::Key_N, "Next"},        {0, Qt::Key_R, nullptr},
      {0, Qt::Key_S, nullptr},      {1, Qt::Key_B, "Back"},        {1, Qt::Key_R, "Refresh"},
      {1, Qt::Key_A, "Select All"}, {1, Qt::Key_O, "Select None"}, {1, Qt::Key_S, nullptr},
      {2, Qt::Key_N, "Next"},       {2, Qt::Key_R, nullptr},       {2, Qt::Key_O, nullptr},
      {3, Qt::Key_B, "Back"},       {3, Qt::Key_N, nullptr},       {3, Qt::Key_S, nullptr},
      {3, Qt::Key_A, nullptr},      {3, Qt::Key_R, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", Alt+"
                                    << QKeySequence(c.letter).toString().toStdString());
    ui.devices.page->SelectNoneBtnClick();
    while (ui.pages->currentIndex() > c.page) window.BackBtnClick();
    while (ui.pages->currentIndex() < c.page) window.NextBtnClick();
    QWidget* focus = c.page == 0   ? static_cast<QWidget*>(ui.readme.readmeView)
                     : c.page == 3 ? static_cast<QWidget*>(ui.update.logView)
                                   : static_cast<QWidget*>(ui.pages);
    focus->setFocus();
    const QString readme = ui.readme.readmeView->toPlainText();
    ui.update.log->flush();
    const QString log = ui.update.logView->toPlainText();
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (const auto& b : buttons)
      clicks.push_back(std::make_unique<QSignalSpy>(b.button, &QPushButton::clicked));

    key(focus, c.letter, Qt::AltModifier);

    for (size_t i = 0; i < std::size(buttons); ++i) {
      const bool expected = c.clicks && std::string_view(c.clicks) == buttons[i].name;
      EXPECT_EQ(pressedByKey(buttons[i].button, *clicks[i]), expected) << buttons[i].name;
      if (expected) {
        EXPECT_TRUE(clicks[i]->count() == 1 || clicks[i]->wait(5000));
      }
    }
    EXPECT_EQ(ui.readme.readmeView->toPlainText(), readme);
    EXPECT_EQ(ui.update.logView->toPlainText(), log);
  }
}

// During a run Back and Start Upgrade are disabled: their letters, pressed in the log while a
// device is written, click nothing and never reach the library's open line.
TEST_F(WizardFixture, AltWithALetterDuringARunTypesNothingIntoTheLog) {
  WizardWindow& window = show();
  ui.devices.deviceList->devices().setSelected(0, true);
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  QString before, after;
  bool anyPressed = false;
  std::promise<void> pressed;
  EXPECT_CALL(zorva, DoProgramZorva(QStringLiteral("tolmi"), 0)).WillOnce([&] {
    QMetaObject::invokeMethod(&window, [&] {
      ui.update.logView->setFocus();
      ui.update.log->flush();
      before = ui.update.logView->toPlainText();
      for (const Qt::Key letter : {Qt::Key_B, Qt::Key_S, Qt::Key_N, Qt::Key_A})
        key(ui.update.logView, letter, Qt::AltModifier);
      after = ui.update.logView->toPlainText();
      for (const QPushButton* button :
           {ui.backButton, ui.nextButton, ui.update.programButton, ui.devices.selectAllButton})
        anyPressed = anyPressed || button->isDown();
      pressed.set_value();
    });
    pressed.get_future().wait();
    return 0;
  });

  ui.update.programButton->click();

  EXPECT_FALSE(before.isEmpty()) << "the device's heading is in the log";
  EXPECT_EQ(after, before);
  EXPECT_FALSE(anyPressed);
  EXPECT_EQ(ui.pages->currentIndex(), 3);
  EXPECT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
}

// An empty list says why, inside the list: no device was found, and which libraries were asked.
// The line takes no click from the list, whose double click goes on as Next does.
TEST_F(WizardFixture, AnEmptyDeviceListSaysWhyUntilADeviceIsPlugged) {
  driver.devices.clear();
  libraries = {QStringLiteral("/opt/v/libqeldrv32.so"), QStringLiteral("/opt/v/libdunro_flash.so"),
               QStringLiteral("/opt/v/libzorva_flash.so")};
  WizardWindow& window = show();
  window.NextBtnClick();
  QLabel* hint = ui.devices.emptyListHint;
  ASSERT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(),
            QStringLiteral("No device found. Libraries loaded: /opt/v/libqeldrv32.so, "
                           "/opt/v/libdunro_flash.so, /opt/v/libzorva_flash.so."));
  EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the whole line shows";

  const QPoint onTheHint = hint->mapTo(&window, hint->rect().center());
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, onTheHint);
  EXPECT_EQ(ui.pages->currentIndex(), 2);

  DeviceChangeMessage message{DeviceChangeEvent::Arrival, QStringLiteral("usb"), 0};
  driver.devices = {{"tolmi", 0, "Vandrel USB-CAN Compact", 104217}};
  window.WMDeviceChange(message);
  EXPECT_TRUE(hint->isHidden());
  driver.devices.clear();
  window.WMDeviceChange(message);
  EXPECT_FALSE(hint->isHidden());
}

// After a release-notes button has been clicked, Enter goes on to the update page instead of
// opening the notes once more.
TEST_F(WizardFixture, EnterAfterAReleaseNotesClickMeansNext) {
  WizardWindow& window = show();
  ui.devices.page->SelectAllBtnClick();
  window.NextBtnClick();
  window.NextBtnClick();
  ASSERT_EQ(ui.pages->currentIndex(), 2);
  const auto buttons = ui.releaseNotes.page->findChildren<QPushButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  QTest::mouseClick(buttons.constFirst(), Qt::LeftButton);
  ASSERT_EQ(opener.opened.size(), 1);
  key(&window, Qt::Key_Return);
  EXPECT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(ui.pages->currentIndex(), 3);
}

// A saved log says which program wrote it, in which folder and for which devices; the log on
// screen does not show those lines.
TEST_F(WizardFixture, TheSavedLogStartsWithTheProgramTheFolderAndTheDevicesOfTheRun) {
  WizardWindow& window = show();
  ui.devices.deviceList->devices().setSelected(0, true);
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  ui.update.page->ProgramBtnClick();
  ASSERT_EQ(ui.update.statusLabel->text(), QStringLiteral("Success!"));
  ui.update.log->flush();
  const QString shown = ui.update.logView->toPlainText();

  QTemporaryDir dir;
  ui.update.log->saveAs();
  auto* dialog = window.findChild<QFileDialog*>();
  ASSERT_NE(dialog, nullptr);
  emit dialog->fileSelected(dir.filePath(QStringLiteral("support")));
  dialog->close();
  QFile saved(dir.filePath(QStringLiteral("support.txt")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(saved.readAll()).split(u'\n');
  ASSERT_GE(lines.size(), 6);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Log saved: "))) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Program: ") + QCoreApplication::applicationName() + u' ' +
                          QCoreApplication::applicationVersion());
  EXPECT_EQ(lines[2], QStringLiteral("Working folder: ") + folder.get());
  EXPECT_EQ(lines[3], QStringLiteral("Devices of the run: 1"));
  const DeviceRow device = ui.devices.deviceList->devices().row(0);
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("  ") + device.caption +
                                  QStringLiteral(", serial ") + device.serial))
      << lines[4].toStdString();
  EXPECT_EQ(lines[5], QString());
  EXPECT_EQ(ui.update.logView->toPlainText(), shown);
  EXPECT_FALSE(shown.contains(QStringLiteral("Devices of the run")));
}
