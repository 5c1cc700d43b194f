// A shown wizard window over fake libraries and services, in a working folder of its own.
#pragma once

#include <gmock/gmock.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "app/DeviceSelectionPage.h"
#include "app/FirmwareFolder.h"
#include "app/PlainTextLog.h"
#include "app/ReadmePage.h"
#include "app/ReleaseNotesPage.h"
#include "app/UpdatePage.h"
#include "app/WizardWindow.h"
#include "devices/DeviceListWidget.h"
#include "devices/DeviceModel.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/UpdateCore.h"

class WizardFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_workdir.isValid());
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_workdir.path());
    driver.devices = {{"tolmi", 0, "Vandrel USB-CAN Compact", 104217},
                      {"tolmu", 1, "Vandrel Marvo", 310552},
                      {"tolmir", 2, "Vandrel PCIe-CAN Dual", 208841}};
  }
  void TearDown() override {
    form.reset();
    core.reset();
    QDir::setCurrent(m_previousFolder);
  }

  void writeReadme(const QByteArray& bytes) {
    QFile file(m_workdir.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // The window as built, before it is shown.
  WizardWindow& create() {
    core = std::make_unique<UpdateCore>(driver, FlashLibraries{dunro, zorva}, folder, tones, cursor,
                                        runServices.services());
    WizardServices services{driver, {dunro, zorva},      folder,   opener,
                            cursor, runServices.history, QString()};
    services.firmwareFolder = firmwareFolder;
    form = std::make_unique<WizardWindow>(*core, services);
    return *form;
  }

  WizardWindow& show() {
    if (!form) create();
    form->show();
    // Window shortcuts (F5, Ctrl+A) act only in the active window.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return *form;
  }

  FakeDriverLibrary driver;
  testing::NiceMock<MockDunroFlashLibrary> dunro;
  testing::NiceMock<MockZorvaFlashLibrary> zorva;
  FakeTones tones;
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  FakeScreenCursor cursor;
  FakeRunServices runServices;
  FirmwareFolder* firmwareFolder = nullptr;  // set for a window that may change its folder
  std::unique_ptr<UpdateCore> core;
  std::unique_ptr<WizardWindow> form;

 private:
  QTemporaryDir m_workdir;
  QString m_previousFolder;
};
