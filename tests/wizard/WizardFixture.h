// A shown wizard window over fake libraries and services, in a working folder of its own.
#pragma once

#include <gmock/gmock.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "app/FirmwareFolder.h"
#include "app/ProcessSetup.h"
#include "app/WizardWindow.h"
#include "devices/DeviceModel.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/UpdateCore.h"
#include "tests/wizard/WizardControls.h"

class WizardFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_workdir.isValid());
    setUpWizardProcess();
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_workdir.path());
    driver.devices = {{"tolmi", 0, "Vandrel USB-CAN Compact", 104217},
                      {"tolmu", 1, "Vandrel Marvo", 310552},
                      {"tolmir", 2, "Vandrel PCIe-CAN Dual", 208841}};
  }
  void TearDown() override {
    ui = WizardControls();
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
    services.libraries = libraries;
    form = std::make_unique<WizardWindow>(*core, services);
    ui = WizardControls(*form);
    return *form;
  }

  WizardWindow& show() {
    if (!form) create();
    form->show();
    // Window shortcuts (F5, Ctrl+A) act only in the active window.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // What the first frame does not show comes after it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return hasSettled(); }));
    return *form;
  }

  // The window has measured every page for its size and carries its icon.
  bool hasSettled() const {
    const QList<WizardPage*> pages = form->findChildren<WizardPage*>();
    return !form->windowIcon().isNull() && !pages.isEmpty() &&
           std::none_of(pages.begin(), pages.end(),
                        [](const WizardPage* page) { return page->isSizeHeldBack(); });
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
  QStringList libraries;                     // the maker's libraries as the window names them
  std::unique_ptr<UpdateCore> core;
  std::unique_ptr<WizardWindow> form;
  WizardControls ui;  // the controls of `form`

 private:
  QTemporaryDir m_workdir;
  QString m_previousFolder;
};
