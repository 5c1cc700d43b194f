// The wizard's controls as the tests reach them: by object name, as scripts and assistive tools
// find them, so that the window need not make its pages' controls public.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "app/DeviceSelectionPage.h"
#include "app/PlainTextLog.h"
#include "app/ReadmePage.h"
#include "app/ReleaseNotesPage.h"
#include "app/UpdatePage.h"
#include "devices/DeviceListTree.h"

// The child of `parent` named `name`, of type T; a test that asks for a missing one fails.
template <typename T>
T* named(const QObject* parent, const char* name) {
  // Searches at any depth below `parent`, which must not be null. Both name and type have to
  // match: an object with the right name but another class is passed over.
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  // EXPECT rather than ASSERT, because ASSERT can only return from a void function. The test is
  // marked as failed but goes on, and the caller receives the null pointer.
  EXPECT_NE(found, nullptr) << "no " << name;
  return found;
}

// Plain pointers into a window's object tree, grouped by page. Nothing here owns a control, so the
// pointers are valid only while that window and its children live, and a new window needs a new
// WizardControls.
struct WizardControls {
  struct Readme {
    ReadmePage* page = nullptr;
    QFrame* header = nullptr;
    QLabel* titleLabel = nullptr;
    QPlainTextEdit* readmeView = nullptr;
    // Only where the window may change its folder.
    QWidget* folderChoice = nullptr;
    // This and the four fields after it stay null when folderChoice is null, so check that one
    // before using them.
    QLabel* folderMessage = nullptr;
    QPushButton* chooseFolderButton = nullptr;
    QPushButton* recentFoldersButton = nullptr;
    QMenu* recentFoldersMenu = nullptr;
    QLabel* folderProblem = nullptr;
  };
  struct Devices {
    DeviceSelectionPage* page = nullptr;
    QFrame* header = nullptr;
    QLabel* titleLabel = nullptr;
    DeviceListTree* deviceList = nullptr;
    QLabel* emptyListHint = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* selectAllButton = nullptr;
    QPushButton* selectNoneButton = nullptr;
    QLabel* hintLabel = nullptr;
    // An action is a QObject but not a widget; it is found because it sits below the page in the
    // object tree, whether or not a menu shows it.
    QAction* flashLedsAction = nullptr;
  };
  struct ReleaseNotes {
    ReleaseNotesPage* page = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* hintLabel = nullptr;
  };
  struct Update {
    UpdatePage* page = nullptr;
    QPushButton* programButton = nullptr;
    QLabel* statusCaption = nullptr;
    QLabel* statusLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPlainTextEdit* logView = nullptr;
    // Looked up below logView, not the page. The static_cast checks nothing at run time, so the
    // object named "log" there has to be a PlainTextLog.
    PlainTextLog* log = nullptr;
    QAction* historyAction = nullptr;
  };

  // Leaves every pointer null, for a holder that exists before its window does.
  WizardControls() = default;
  // Looks everything up once, so the window must have built its pages by now; controls created or
  // replaced later are not picked up.
  explicit WizardControls(const QWidget& window) {
    // Visibility plays no part in the lookup, so the controls of pages that are not showing are
    // found as well.
    pages = named<QStackedWidget>(&window, "pages");
    buttonBar = named<QFrame>(&window, "buttonBar");
    backButton = named<QPushButton>(&window, "backButton");
    nextButton = named<QPushButton>(&window, "nextButton");
    closeButton = named<QPushButton>(&window, "closeButton");

    readme.page = named<ReadmePage>(&window, "readmePage");
    // Searched from the page, not the window: names such as "header" and "titleLabel" occur on
    // several pages, and a search from the window could return another page's control.
    readme.header = named<QFrame>(readme.page, "header");
    readme.titleLabel = named<QLabel>(readme.page, "titleLabel");
    readme.readmeView = named<QPlainTextEdit>(readme.page, "readmeView");
    // Calls findChild directly because a missing folderChoice is a valid state here, and named
    // would fail the test for it.
    readme.folderChoice = readme.page->findChild<QWidget*>(QStringLiteral("folderChoice"));
    if (readme.folderChoice) {
      readme.folderMessage = named<QLabel>(readme.page, "folderMessage");
      readme.chooseFolderButton = named<QPushButton>(readme.page, "chooseFolderButton");
      readme.recentFoldersButton = named<QPushButton>(readme.page, "recentFoldersButton");
      readme.recentFoldersMenu = named<QMenu>(readme.page, "recentFoldersMenu");
      readme.folderProblem = named<QLabel>(readme.page, "folderProblem");
    }

    // Has to come before the rest of the group, whose lookups start from this pointer. The same
    // order holds for the other pages.
    devices.page = named<DeviceSelectionPage>(&window, "devicePage");
    devices.header = named<QFrame>(devices.page, "header");
    devices.titleLabel = named<QLabel>(devices.page, "titleLabel");
    devices.deviceList = named<DeviceListTree>(devices.page, "deviceList");
    devices.emptyListHint = named<QLabel>(devices.page, "emptyListHint");
    devices.refreshButton = named<QPushButton>(devices.page, "refreshButton");
    devices.selectAllButton = named<QPushButton>(devices.page, "selectAllButton");
    devices.selectNoneButton = named<QPushButton>(devices.page, "selectNoneButton");
    devices.hintLabel = named<QLabel>(devices.page, "hintLabel");
    devices.flashLedsAction = named<QAction>(devices.page, "flashLedsAction");

    releaseNotes.page = named<ReleaseNotesPage>(&window, "releaseNotesPage");
    releaseNotes.titleLabel = named<QLabel>(releaseNotes.page, "titleLabel");
    // The device page has a "hintLabel" too; starting from releaseNotes.page keeps the two apart.
    releaseNotes.hintLabel = named<QLabel>(releaseNotes.page, "hintLabel");

    update.page = named<UpdatePage>(&window, "updatePage");
    update.programButton = named<QPushButton>(update.page, "programButton");
    update.statusCaption = named<QLabel>(update.page, "statusCaption");
    update.statusLabel = named<QLabel>(update.page, "statusLabel");
    update.progressBar = named<QProgressBar>(update.page, "progressBar");
    update.logView = named<QPlainTextEdit>(update.page, "logView");
    // The log is a plain QObject to the meta-object system: found by its name alone.
    update.log = static_cast<PlainTextLog*>(named<QObject>(update.logView, "log"));
    update.historyAction = named<QAction>(update.page, "historyAction");
  }

  QStackedWidget* pages = nullptr;
  Readme readme;
  Devices devices;
  ReleaseNotes releaseNotes;
  Update update;
  QFrame* buttonBar = nullptr;
  QPushButton* backButton = nullptr;
  QPushButton* nextButton = nullptr;
  QPushButton* closeButton = nullptr;
};
