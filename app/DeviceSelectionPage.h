// The wizard's second page: the attached devices to choose from, with Refresh, Select All and
// Select None, a context menu that flashes the LEDs of the selected devices, and a line that says
// why when no device is listed.
#pragma once

#include <QStringList>

#include <memory>

#include "app/WizardPage.h"

class DeviceListTree;
class DriverLibrary;
class LedIdentification;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class ScreenCursor;
struct UpdateCore;

class DeviceSelectionPage : public WizardPage {
  Q_OBJECT

 public:
  // `libraries` names the maker's libraries as loaded, for the line shown when no device is
  // listed.
  DeviceSelectionPage(UpdateCore& core, DriverLibrary& driver, ScreenCursor& cursor,
                      const QStringList& libraries, QWidget* parent = nullptr);
  ~DeviceSelectionPage() override;

  // Refresh, Select All and Select None, for the shell to offer window-wide: their shortcuts
  // work on every page.
  QList<QAction*> windowActions() const;

  void RefreshBtnClick();
  void SelectAllBtnClick();
  void SelectNoneBtnClick();

  void setRunning(bool running) override;
  Yielding yielding() const override;
  QList<QWidget*> tabChain() const override;

 signals:
  // A double click anywhere in the list: the wizard goes on as with Next.
  void nextRequested();
  // "Update History..." in the context menu.
  void historyRequested();

 private:
  QAction* addWindowAction(const QString& caption, const QKeySequence& shortcut,
                           QPushButton* button, void (DeviceSelectionPage::*handler)());
  void describeForAssistiveTools();
  void showWhyEmpty();

  UpdateCore& m_core;
  std::unique_ptr<LedIdentification> m_leds;
  QString m_emptyText;

  QFrame* m_header = nullptr;
  QLabel* m_title = nullptr;
  DeviceListTree* m_deviceList = nullptr;
  QLabel* m_emptyHint = nullptr;
  QPushButton* m_refreshButton = nullptr;
  QPushButton* m_selectAllButton = nullptr;
  QPushButton* m_selectNoneButton = nullptr;
  QLabel* m_hint = nullptr;
  QMenu* m_contextMenu = nullptr;
  QAction* m_flashLedsAction = nullptr;
  QAction* m_historyAction = nullptr;
  QList<QAction*> m_windowActions;
};
