// The wizard's shell: the pages above a bar with Back, Next and Close, the page rules, the
// keyboard rules, and what holds the window while a run goes on. Each page owns its controls
// and its reactions.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "app/WizardNavigation.h"
#include "app/WizardServices.h"
#include "app/WizardView.h"

class DeviceChangeSource;
class DeviceSelectionPage;
class WorkingFolderChoice;
class QFrame;
class QPushButton;
class QStackedWidget;
class ReadmePage;
class ReleaseNotesPage;
class UpdatePage;
class WindowFitting;
class WizardPage;
struct DeviceChangeMessage;
struct UpdateCore;

class WizardWindow : public QWidget, private WizardView {
  Q_OBJECT

 public:
  WizardWindow(UpdateCore& core, const WizardServices& services, QWidget* parent = nullptr);
  ~WizardWindow() override;

  void FormShow();
  void NextBtnClick();
  void BackBtnClick();
  void CloseBtnClick();
  void WMDeviceChange(DeviceChangeMessage& message);
  void UpdateDeviceList();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createButtonBar();
  void followEngine();
  void setTabOrder();
  void describeForAssistiveTools();
  void showRunning(bool running);
  void showSuccess();
  void showHistory();
  void startOverInChosenFolder();
  QList<WizardPage*> allPages() const;

  // WizardView
  int pageCount() const override;
  int activePageIndex() const override;
  void setActivePageIndex(int index) override;
  bool isUpdateSheetActive() const override;
  void enterActivePage() override;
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
  QString m_caption;
  QStackedWidget* m_pages = nullptr;
  ReadmePage* m_readmePage = nullptr;
  DeviceSelectionPage* m_devicePage = nullptr;
  ReleaseNotesPage* m_releaseNotesPage = nullptr;
  UpdatePage* m_updatePage = nullptr;
  QFrame* m_buttonBar = nullptr;
  QPushButton* m_backButton = nullptr;
  QPushButton* m_nextButton = nullptr;
  QPushButton* m_closeButton = nullptr;
  WorkingFolderChoice* m_folderChoice = nullptr;
  WindowFitting* m_fitting = nullptr;
  WizardNavigation m_navigation;
  std::unique_ptr<DeviceChangeSource> m_deviceChanges;
  bool m_shown = false;
};
