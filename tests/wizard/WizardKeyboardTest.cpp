// The window at start, under the keyboard (Enter, Escape, Ctrl+A, F5, the text views) and on a
// device change.
#include <QTest>

#include <QDialog>

#include <future>
#include <memory>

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
  EXPECT_EQ(window.pages->currentIndex(), 0);
  EXPECT_EQ(window.readmePage->readmeView->toPlainText(),
            QStringLiteral("Update instructions\nStep one"));
  EXPECT_EQ(window.devicePage->deviceList->devices().rowCount(), 3);
  EXPECT_TRUE(window.nextButton->isEnabled());
  EXPECT_FALSE(window.backButton->isEnabled());
  EXPECT_TRUE(window.closeButton->isEnabled());
  EXPECT_EQ(driver.unloads, 1);
  EXPECT_EQ(driver.initialisations, 2);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vandrel Firmware update"));
  EXPECT_EQ(window.size(), QSize(800, 433));
}

TEST_F(WizardFixture, EnterGoesToTheNextPageUnlessATextViewHasTheFocus) {
  WizardWindow& window = show();
  window.pages->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(window.pages->currentIndex(), 1);

  window.BackBtnClick();
  window.readmePage->readmeView->setFocus();
  key(window.readmePage->readmeView, Qt::Key_Return);
  EXPECT_EQ(window.pages->currentIndex(), 0);
  EXPECT_EQ(window.readmePage->readmeView->toPlainText(),
            QStringLiteral("No instructions were found - cannot find readme.txt\n"));
}

TEST_F(WizardFixture, EscapeInTheReadmeViewDoesNotCloseButElsewhereItDoes) {
  WizardWindow& window = show();
  window.readmePage->readmeView->setFocus();
  key(window.readmePage->readmeView, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  window.pages->setFocus();
  key(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WizardFixture, CtrlAInTheReadmeViewSelectsEveryDeviceRowNotTheText) {
  writeReadme("Some text\n");
  WizardWindow& window = show();
  window.readmePage->readmeView->setFocus();
  key(window.readmePage->readmeView, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window.devicePage->deviceList->devices().selectedCount(), 3);
  EXPECT_FALSE(window.readmePage->readmeView->textCursor().hasSelection());
}

TEST_F(WizardFixture, EnterOnTheUpdatePageWithNextDisabledDoesNothing) {
  WizardWindow& window = show();
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  ASSERT_EQ(window.pages->currentIndex(), 3);
  ASSERT_FALSE(window.nextButton->isEnabled());
  window.pages->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(window.pages->currentIndex(), 3);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.updatePage->statusLabel->text(), QStringLiteral("No devices are selected."));
}

TEST_F(WizardFixture, F5RebuildsTheListOnEveryPageAndDropsTheSelection) {
  WizardWindow& window = show();
  window.SelectAllBtnClick();
  for (int page = 0; page < 4; ++page) {
    const int unloadsBefore = driver.unloads;
    window.pages->setFocus();
    key(&window, Qt::Key_F5);
    EXPECT_EQ(driver.unloads, unloadsBefore + 1) << "page " << page;
    EXPECT_EQ(window.devicePage->deviceList->devices().selectedCount(), 0);
    window.NextBtnClick();
  }
}

TEST_F(WizardFixture, ADeviceChangeMessageRebuildsTheListAndIsAnsweredWithOne) {
  WizardWindow& window = show();
  window.SelectAllBtnClick();
  driver.devices.pop_back();
  DeviceChangeMessage message{DeviceChangeEvent::RemoveComplete, QStringLiteral("usb"), 0};
  window.WMDeviceChange(message);
  EXPECT_EQ(message.result, 1);
  EXPECT_EQ(window.devicePage->deviceList->devices().rowCount(), 2);
  EXPECT_EQ(window.devicePage->deviceList->devices().selectedCount(), 0);
}

// The devices a run programs are fixed at Start: Ctrl+A pressed on the update page while a
// device is written (to copy log text, say) selects nothing and programs nothing more.
TEST_F(WizardFixture, CtrlADuringARunChangesNeitherTheSelectionNorTheRun) {
  WizardWindow& window = show();
  DeviceModel& devices = window.devicePage->deviceList->devices();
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

  window.updatePage->programButton->click();

  EXPECT_EQ(window.updatePage->statusLabel->text(), QStringLiteral("Success!"));
}

// "Update History..." is in the log's context menu, within reach after any run, and opening it
// while a device is written does not hold the run.
TEST_F(WizardFixture, TheLogOffersTheHistoryWhichOpensWithoutHoldingARun) {
  WizardWindow& window = show();
  window.devicePage->deviceList->devices().setSelected(0, true);
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  const std::unique_ptr<QMenu> menu(window.updatePage->log->createContextMenu({1, 1}));
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_EQ(actions.at(actions.size() - 2), window.updatePage->historyAction);
  EXPECT_EQ(actions.last()->text(), QStringLiteral("Save Log As..."));

  // The device's call returns only once the window has come back from opening the dialog.
  std::promise<void> opened;
  EXPECT_CALL(zorva, DoProgramZorva(QStringLiteral("tolmi"), 0)).WillOnce([&] {
    QMetaObject::invokeMethod(&window, [&] {
      window.updatePage->historyAction->trigger();
      opened.set_value();
    });
    opened.get_future().wait();
    return 0;
  });
  window.updatePage->programButton->click();

  EXPECT_EQ(window.updatePage->statusLabel->text(), QStringLiteral("Success!"));
  const auto dialogs = window.findChildren<QDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs.front()->isVisible());
}
