// The wizard window: four pages (readme, device selection, release notes, update) above a bar
// with Back, Next and Close. Handlers are thin and hand the work to the subsystems' logic.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "app/DesignScale.h"
#include "app/MainFormServices.h"
#include "app/WizardNavigation.h"
#include "app/WizardView.h"
#include "devices/DeviceListRebuild.h"
#include "devices/DeviceListWidget.h"
#include "devices/LedIdentification.h"
#include "firmware/WidgetReleaseNotesButtons.h"
#include "programming/FirmwarePackageResolver.h"
#include "programming/PlainTextLog.h"
#include "programming/ProgrammingRun.h"
#include "programming/RunView.h"

// Forward declared only, so the destructor of the unique_ptr to it below has to be compiled where
// the full type is known. That is why ~TMainForm() is declared in this class and not left
// implicit.
class DeviceChangeSource;
struct DeviceChangeMessage;

// The window is its own view: logic that knows only WizardView or RunView drives the widgets
// through the private overrides below, while the handlers carry user actions the other way.
// Private inheritance means that only the form itself can hand out a reference to either
// interface. QWidget has to stay the first base, because moc requires the QObject branch to come
// first.
class TMainForm : public QWidget, private WizardView, private RunView {
  Q_OBJECT

 public:
  explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The components, in declaration order.
  QStackedWidget* PageControl = nullptr;
  QWidget* SelectDevicesSheet = nullptr;
  QWidget* UpdateSheet = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* ProgramBtn = nullptr;
  DeviceListWidget* ListView = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* SelectAllBtn = nullptr;
  QPushButton* SelectNoneBtn = nullptr;
  QFrame* Panel2 = nullptr;
  QPushButton* NextBtn = nullptr;
  QPushButton* BackBtn = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* StatusText = nullptr;
  QPushButton* RefreshBtn = nullptr;
  QWidget* ReadmeSheet = nullptr;
  QWidget* ReleaseNotesSheet = nullptr;
  QLabel* Label4 = nullptr;
  QFrame* Panel4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QPlainTextEdit* ReadmeMemo = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* FlashLEDs1 = nullptr;
  QAction* UpdateHistoryAction = nullptr;
  QActionGroup* ActionList1 = nullptr;
  QAction* RefreshAction = nullptr;
  QAction* SelectAllAction = nullptr;
  QAction* SelectNoneAction = nullptr;
  QPushButton* CloseBtn = nullptr;
  QProgressBar* ProgressBar = nullptr;

  // The handlers are plain member functions, not declared as slots, so they connect by member
  // pointer; a string-based SLOT() would not find them.
  void FormShow();
  void PageControlChange();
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
  // Public although it implements an interface function, so code holding a TMainForm can call it
  // directly. The other interface overrides are private and reachable from outside only through a
  // base reference.
  void UpdateDeviceList() override;
  void UpdateReleaseNotesButtons();
  int32_t ProgramNonblocking(TProgramThread* thread);
  void FlashSelectedLeds();

 protected:
  // Qt calls this at every showing, also when a minimised window is restored, so work meant for
  // the first showing cannot rely on a single call.
  void showEvent(QShowEvent* event) override;
  // A focused child gets a key first; the window sees only the keys that child ignores and passes
  // up.
  void keyPressEvent(QKeyEvent* event) override;
  // Runs for every object this filter is installed on, so the watched object matters; returning
  // true keeps the event from reaching it.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The component pointers start out null, so anything that uses one has to run after it has been
  // assigned.
  void createComponents();
  // Within the class this name hides the free headerPanel() of PageLayout.h; calling the
  // three-argument one from a member takes the :: prefix.
  QFrame* headerPanel(QLabel* caption);
  QWidget* addPage(const QString& title);
  void fitToScreen();
  void createReadmeSheet();
  void createSelectDevicesSheet();
  void createReleaseNotesSheet();
  void createUpdateSheet();
  void createBottomBar();
  void createActions();
  void setTabOrder();
  void colourLog();
  void describeForAssistiveTools();
  void placeInWorkArea();
  bool isMemo(QObject* object) const;

  // WizardView
  int pageCount() const override;
  int activePageIndex() const override;
  void setActivePageIndex(int index) override;
  void hidePageTab(int index) override;
  bool isUpdateSheetActive() const override;
  void setNextEnabled(bool enabled) override;
  void setBackEnabled(bool enabled) override;
  void setProgramEnabled(bool enabled) override;
  void setStatusText(const QString& text) override;
  int selectedDeviceCount() const override;
  void clearReadme() override;
  void appendReadmeText(const QString& text) override;
  void closeWindow() override;

  // RunView (setStatusText above serves both)
  void disableBack() override;
  void disableStartUpgrade() override;
  void setCloseEnabled(bool enabled) override;
  void hideBackAndNext() override;
  void makeCloseTheDefault() override;
  void processPendingMessages() override;
  void setProgress(int finished, int selected) override;
  void setProgressText(const QString& text) override;
  void setDoNotUpdateList(bool on) override;
  void setFinished() override;

  QStringList ReleaseNotesList;
  bool DoNotUpdateList = false;
  bool Finished = false;

  // Members are built in this order and destroyed in reverse, so m_deviceChanges goes first and
  // m_run goes before the lists and buttons declared above it. All of them go before the QWidget
  // base deletes the remaining child widgets.
  DesignScale m_scale;
  // A copy of the struct, but its driver, tones, folder, opener and cursor are references, so
  // those objects must outlive the window.
  MainFormServices m_services;
  std::unique_ptr<DeviceListRebuild> m_deviceList;
  std::unique_ptr<LedIdentification> m_leds;
  std::unique_ptr<WidgetReleaseNotesButtons> m_releaseNotesButtons;
  // Not owned here: the log makes itself a child of the editor it is given, so this pointer
  // dangles once that editor is deleted.
  PlainTextLog* m_log = nullptr;
  FirmwarePackageResolver m_packages;
  std::unique_ptr<ProgrammingRun> m_run;
  WizardNavigation m_navigation;
  std::unique_ptr<DeviceChangeSource> m_deviceChanges;
  bool m_shown = false;
};

// The one window of the process.
extern TMainForm* MainForm;
