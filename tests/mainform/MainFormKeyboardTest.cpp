// The window at start, under the keyboard (Enter, Escape, Ctrl+A, F5, the memos) and on a
// device change.
#include <QTest>

#include "platform/DeviceChangeSource.h"

#include "tests/mainform/MainFormFixture.h"

namespace {

// Drives the window with simulated key clicks and direct handler calls, then checks what the user
// would see: the page, the selected rows, whether the window is still open. Each test gets its
// window from show(), and a readme it needs is written before that call. The fixture's driver
// serves three devices, and its call counters tell when the list was rebuilt. A key goes to the
// widget passed as target, so the tests set the focus first.
void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(target, key, modifiers);
}

}  // namespace

TEST_F(MainFormFixture, AppearsOnTheReadmePageWithTheReadmeAndTheListBuilt) {
  writeReadme("Update instructions\r\nStep one\n");
  TMainForm& window = show();
  EXPECT_EQ(window.PageControl->currentIndex(), 0);
  // The CRLF arrives as a plain line break, and the break that ends the last line adds no empty
  // line to the memo.
  EXPECT_EQ(window.ReadmeMemo->toPlainText(), QStringLiteral("Update instructions\nStep one"));
  EXPECT_EQ(window.ListView->rowCount(), 3);
  EXPECT_TRUE(window.NextBtn->isEnabled());
  EXPECT_FALSE(window.BackBtn->isEnabled());
  EXPECT_TRUE(window.CloseBtn->isEnabled());
  // The counts are exact, so a second list build during start, which would unload once more as F5
  // does, fails here.
  EXPECT_EQ(driver.unloads, 1);
  EXPECT_EQ(driver.initialisations, 2);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vandrel Firmware update"));
  EXPECT_EQ(window.size(), QSize(800, 433));
}

TEST_F(MainFormFixture, EnterGoesToTheNextPageUnlessAMemoHasTheFocus) {
  TMainForm& window = show();
  window.PageControl->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(window.PageControl->currentIndex(), 1);

  window.BackBtnClick();
  window.ReadmeMemo->setFocus();
  key(window.ReadmeMemo, Qt::Key_Return);
  EXPECT_EQ(window.PageControl->currentIndex(), 0);
  // No readme was written, so the memo holds this notice; its single closing line break shows that
  // Enter inserted nothing.
  EXPECT_EQ(window.ReadmeMemo->toPlainText(),
            QStringLiteral("No instructions were found - cannot find readme.txt\n"));
}

TEST_F(MainFormFixture, EscapeInTheReadmeMemoDoesNotCloseButElsewhereItDoes) {
  TMainForm& window = show();
  window.ReadmeMemo->setFocus();
  key(window.ReadmeMemo, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  window.PageControl->setFocus();
  key(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainFormFixture, CtrlAInTheReadmeMemoSelectsEveryDeviceRowNotTheText) {
  writeReadme("Some text\n");
  TMainForm& window = show();
  window.ReadmeMemo->setFocus();
  key(window.ReadmeMemo, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window.ListView->selectedCount(), 3);
  EXPECT_FALSE(window.ReadmeMemo->textCursor().hasSelection());
}

TEST_F(MainFormFixture, EnterOnTheUpdatePageWithNextDisabledDoesNothing) {
  TMainForm& window = show();
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  ASSERT_EQ(window.PageControl->currentIndex(), 3);
  ASSERT_FALSE(window.NextBtn->isEnabled());
  window.PageControl->setFocus();
  key(&window, Qt::Key_Return);
  EXPECT_EQ(window.PageControl->currentIndex(), 3);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.StatusText->text(), QStringLiteral("No devices are selected."));
}

TEST_F(MainFormFixture, F5RebuildsTheListOnEveryPageAndDropsTheSelection) {
  TMainForm& window = show();
  window.SelectAllBtnClick();
  for (int page = 0; page < 4; ++page) {
    // Taken again on each page, so the check asks for exactly one rebuild per key press.
    const int unloadsBefore = driver.unloads;
    window.PageControl->setFocus();
    key(&window, Qt::Key_F5);
    EXPECT_EQ(driver.unloads, unloadsBefore + 1) << "page " << page;
    EXPECT_EQ(window.ListView->selectedCount(), 0);
    window.NextBtnClick();
  }
}

TEST_F(MainFormFixture, ADeviceChangeMessageRebuildsTheListAndIsAnsweredWithOne) {
  TMainForm& window = show();
  window.SelectAllBtnClick();
  // The device has to go before the message is sent, because the handler reads the driver again
  // while it runs.
  driver.devices.pop_back();
  DeviceChangeMessage message{DeviceChangeEvent::RemoveComplete, QStringLiteral("usb"), 0};
  window.WMDeviceChange(message);
  EXPECT_EQ(message.result, 1);
  EXPECT_EQ(window.ListView->rowCount(), 2);
  EXPECT_EQ(window.ListView->selectedCount(), 0);
}
