// The wizard's shell: the four pages above a bar with Back, Next and Close, the window-wide
// shortcuts, the page rules, and the wiring of the pages to the device model and the update
// engine. The pages' controls live in their own classes.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/WizardNavigation.h"
#include "app/WizardServices.h"
#include "app/WizardView.h"

class DeviceChangeSource;
class DeviceSelectionPage;
class LedIdentification;
class QAction;
class QActionGroup;
class QFrame;
class QPushButton;
class QStackedWidget;
class ReadmePage;
class ReleaseNotesPage;
class UpdatePage;
class WidgetReleaseNotesButtons;
struct DeviceChangeMessage;
struct UpdateCore;

class WizardWindow : public QWidget, private WizardView {
  Q_OBJECT

 public:
  WizardWindow(UpdateCore& core, const WizardServices& services, QWidget* parent = nullptr);
  ~WizardWindow() override;

  QStackedWidget* pages = nullptr;
  ReadmePage* readmePage = nullptr;
  DeviceSelectionPage* devicePage = nullptr;
  ReleaseNotesPage* releaseNotesPage = nullptr;
  UpdatePage* updatePage = nullptr;
  QFrame* buttonBar = nullptr;
  QPushButton* backButton = nullptr;
  QPushButton* nextButton = nullptr;
  QPushButton* closeButton = nullptr;
  QActionGroup* actions = nullptr;
  QAction* refreshAction = nullptr;
  QAction* selectAllAction = nullptr;
  QAction* selectNoneAction = nullptr;

  void FormShow();
  void NextBtnClick();
  void BackBtnClick();
  void ListViewDblClick();
  void CloseBtnClick();
  void RefreshBtnClick();
  void SelectAllBtnClick();
  void SelectNoneBtnClick();
  void PopupMenu1Popup();
  void FlashLEDs1Click();
  void UpdateHistoryClick();
  void ProgramBtnClick();
  void WMDeviceChange(DeviceChangeMessage& message);
  void UpdateDeviceList();
  void UpdateReleaseNotesButtons();
  // Makes `folder` the working folder and starts over in it as at start-up; when it cannot be
  // entered, the readme page says so and nothing else changes.
  void chooseFolder(const QString& folder);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createButtonBar();
  void createActions();
  void connectEngine();
  void setTabOrder();
  void describeForAssistiveTools();
  void offerOtherFolder();
  QSize minimumSizeNow();
  void fitToScreen();
  void placeInWorkArea();
  QSize measuredFrame() const;
  QSize frameAllowance() const;
  bool isTextView(QObject* object) const;

  // WizardView
  int pageCount() const override;
  int activePageIndex() const override;
  void setActivePageIndex(int index) override;
  bool isUpdateSheetActive() const override;
  void setNextEnabled(bool enabled) override;
  void setBackEnabled(bool enabled) override;
  void setProgramEnabled(bool enabled) override;
  void setStatusText(const QString& text) override;
  int selectedDeviceCount() const override;
  void clearReadme() override;
  void appendReadmeText(const QString& text) override;
  void closeWindow() override;

  UpdateCore& m_core;
  WizardServices m_services;
  std::unique_ptr<LedIdentification> m_leds;
  std::unique_ptr<WidgetReleaseNotesButtons> m_releaseNotesButtons;
  WizardNavigation m_navigation;
  std::unique_ptr<DeviceChangeSource> m_deviceChanges;
  QString m_caption;
  // Controls and their designed extent that give way where the screen is too small: the views
  // of text get shorter, the status line and the progress bar narrower.
  struct Designed {
    QWidget* widget;
    int extent;
  };
  std::vector<Designed> m_heightGivers;
  std::vector<Designed> m_widthGivers;
  bool m_shown = false;
  bool m_framed = false;  // the window manager's frame has been measured
};
