// The wizard's shell: pages, button bar, keyboard rules, and the handlers that hand the work to
// the device model, the release-notes rebuild, LED identification and the update engine.
#include "app/WizardWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>

#include <cerrno>
#include <cstring>

#include "app/CloseDeferral.h"
#include "app/DesignScale.h"
#include "app/DeviceSelectionPage.h"
#include "app/FirmwareFolder.h"
#include "app/FittedButton.h"
#include "app/HistoryDialog.h"
#include "app/PageLayout.h"
#include "app/PlainTextLog.h"
#include "app/ReadmePage.h"
#include "app/ReleaseNotesPage.h"
#include "app/UpdatePage.h"
#include "devices/DeviceListWidget.h"
#include "devices/LedIdentification.h"
#include "firmware/ReleaseNotesPage.h"
#include "firmware/WidgetReleaseNotesButtons.h"
#include "platform/DeviceChangeSource.h"
#include "programming/UpdateCore.h"

namespace {

// The reader is told the format and not to guess it: guessing asks every image format plugin
// first, which loads them all before the first frame.
QIcon applicationIcon() {
  QIcon icon;
  for (const int size : {16, 32, 64, 128}) {
    QImageReader reader(QStringLiteral(":/icons/%1x%1/" ZORVAFLASH_APP_ID ".png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

void installFontSubstitutions() {
  QFont::insertSubstitutions(kTahoma,
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(kCourierNew, {QStringLiteral("Liberation Mono")});
}

// The layout and every layout nested in it measure their items afresh.
void invalidateLayouts(QLayout* layout) {
  layout->invalidate();
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layout->itemAt(i)->layout()) invalidateLayouts(inner);
}

// A plain widget reads as a filler to assistive tools; the wizard is the application's frame.
QAccessibleInterface* accessibleWizardWindow(const QString& className, QObject* object) {
  if (className == QLatin1String(WizardWindow::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

void installAccessibleWindowRole() {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleWizardWindow);
    return true;
  }();
  Q_UNUSED(installed);
}

// The system's words for why `folder` could not be entered.
QString whyNotEnterable(const QString& folder, const FolderError& error) {
  const QFileInfo info(folder);
  if (!info.exists()) return QString::fromLocal8Bit(std::strerror(ENOENT));
  if (!info.isDir()) return QString::fromLocal8Bit(std::strerror(ENOTDIR));
  if (!info.isExecutable()) return QString::fromLocal8Bit(std::strerror(EACCES));
  return QString::fromLocal8Bit(error.what());
}

}  // namespace

WizardWindow::WizardWindow(UpdateCore& core, const WizardServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_core(core),
      m_services(services),
      m_navigation(*this, [this] { UpdateReleaseNotesButtons(); }) {
  installFontSubstitutions();
  installAccessibleWindowRole();
  const DesignScale scale;
  m_caption = tr("Vandrel Firmware update");
  setWindowTitle(services.firmwareFolder ? services.firmwareFolder->windowTitle(m_caption)
                                         : m_caption);
  setWindowIcon(applicationIcon());
  setFont(scale.font(kTahoma, 11));

  pages = new QStackedWidget(this);
  pages->setContentsMargins(scale(4), scale(4), scale(4), scale(4));
  // First in the tab order and focused at start, so that Enter on the readme page means Next.
  pages->setFocusPolicy(Qt::StrongFocus);
  readmePage = new ReadmePage;
  devicePage = new DeviceSelectionPage(m_core.devices);
  releaseNotesPage = new ReleaseNotesPage;
  updatePage = new UpdatePage;
  for (QWidget* page : {static_cast<QWidget*>(readmePage), static_cast<QWidget*>(devicePage),
                        static_cast<QWidget*>(releaseNotesPage), static_cast<QWidget*>(updatePage)})
    pages->addWidget(page);
  createButtonBar();
  QBoxLayout* window = boxLayout(QBoxLayout::TopToBottom, this, {});
  window->addWidget(pages, 1);
  window->addWidget(buttonBar);
  if (services.firmwareFolder) {
    readmePage->addFolderChoice();
    connect(readmePage, &ReadmePage::folderChosen, this, &WizardWindow::chooseFolder);
  }
  createActions();
  setTabOrder();
  describeForAssistiveTools();
  for (QWidget* view :
       {static_cast<QWidget*>(readmePage->readmeView),
        static_cast<QWidget*>(devicePage->deviceList), static_cast<QWidget*>(updatePage->logView)})
    m_heightGivers.push_back({view, view->minimumHeight()});
  for (QWidget* bar : {static_cast<QWidget*>(updatePage->statusLabel),
                       static_cast<QWidget*>(updatePage->progressBar)})
    m_widthGivers.push_back({bar, bar->minimumWidth()});
  fitToScreen();

  m_leds = std::make_unique<LedIdentification>(services.driver, m_core.devices, services.cursor);
  m_releaseNotesButtons = std::make_unique<WidgetReleaseNotesButtons>(
      releaseNotesPage, services.folder, services.opener);
  connectEngine();
  m_deviceChanges = std::make_unique<DeviceChangeSource>(
      [this](DeviceChangeMessage& message) { WMDeviceChange(message); }, services.benchFile);
}

WizardWindow::~WizardWindow() = default;

void WizardWindow::createButtonBar() {
  const DesignScale scale;
  buttonBar = new QFrame;
  buttonBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  buttonBar->setLineWidth(1);
  buttonBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const QSize buttonSize = scale(80, 25);
  backButton = new FittedButton(tr("<< &Back"), buttonSize);
  nextButton = new FittedButton(tr("&Next >>"), buttonSize);
  closeButton = new FittedButton(tr("Close"), buttonSize);
  // Inside the one-pixel bevel: Back at 488, Next at 584, Close at 704, all 16 from the top.
  QBoxLayout* bar = boxLayout(QBoxLayout::LeftToRight, buttonBar,
                              {scale(15), scale(15), scale(15), scale(14)}, 0);
  bar->addStretch(1);
  bar->addWidget(backButton);
  bar->addSpacing(scale(16));
  bar->addWidget(nextButton);
  bar->addSpacing(scale(40));
  bar->addWidget(closeButton);
  nextButton->setDefault(true);
  connect(nextButton, &QPushButton::clicked, this, &WizardWindow::NextBtnClick);
  connect(backButton, &QPushButton::clicked, this, &WizardWindow::BackBtnClick);
  connect(closeButton, &QPushButton::clicked, this, &WizardWindow::CloseBtnClick);
  connect(updatePage->programButton, &QPushButton::clicked, this, &WizardWindow::ProgramBtnClick);
}

void WizardWindow::createActions() {
  actions = new QActionGroup(this);
  actions->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  auto action = [this](const QString& caption, const QKeySequence& shortcut, QPushButton* button,
                       void (WizardWindow::*handler)()) {
    auto* result = new QAction(caption, actions);
    result->setShortcut(shortcut);
    result->setShortcutContext(Qt::WindowShortcut);
    addAction(result);
    connect(result, &QAction::triggered, this, handler);
    button->setText(caption);
    connect(button, &QPushButton::clicked, result, &QAction::trigger);
    return result;
  };
  refreshAction = action(tr("&Refresh"), QKeySequence(Qt::Key_F5), devicePage->refreshButton,
                         &WizardWindow::RefreshBtnClick);
  selectAllAction = action(tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                           devicePage->selectAllButton, &WizardWindow::SelectAllBtnClick);
  selectNoneAction = action(tr("Select N&one"), QKeySequence(), devicePage->selectNoneButton,
                            &WizardWindow::SelectNoneBtnClick);

  connect(devicePage, &DeviceSelectionPage::contextMenuOpening, this,
          &WizardWindow::PopupMenu1Popup);
  connect(devicePage->flashLedsAction, &QAction::triggered, this, &WizardWindow::FlashLEDs1Click);
  connect(devicePage->historyAction, &QAction::triggered, this, &WizardWindow::UpdateHistoryClick);
  connect(updatePage->historyAction, &QAction::triggered, this, &WizardWindow::UpdateHistoryClick);
  connect(devicePage->deviceList, &DeviceListWidget::listDoubleClicked, this,
          &WizardWindow::ListViewDblClick);

  // In a text view, Ctrl+A is the window's Select All, not the view's own.
  readmePage->readmeView->installEventFilter(this);
  updatePage->logView->installEventFilter(this);
}

// The engine reports the run; the window shows it.
void WizardWindow::connectEngine() {
  UpdateEngine* engine = &m_core.engine;
  UpdatePage* update = updatePage;
  connect(engine, &UpdateEngine::runStarted, this, [this, update] {
    closeButton->setEnabled(false);
    m_services.cursor.showHourglass();
    update->startRun();
  });
  connect(engine, &UpdateEngine::statusChanged, update, &UpdatePage::setStatusText);
  connect(engine, &UpdateEngine::workerStarting, this, [this, update] {
    backButton->setEnabled(false);
    update->programButton->setEnabled(false);
  });
  connect(engine, &UpdateEngine::output, update, &UpdatePage::appendOutput);
  connect(engine, &UpdateEngine::ownLine, update, &UpdatePage::appendOwnLine);
  connect(engine, &UpdateEngine::deviceFinished, update, &UpdatePage::showOutputSoFar);
  connect(engine, &UpdateEngine::progressChanged, update, &UpdatePage::setProgress);
  connect(engine, &UpdateEngine::progressTextChanged, update, &UpdatePage::setProgressText);
  connect(engine, &UpdateEngine::succeeded, this, [this, update] {
    backButton->hide();
    nextButton->hide();
    update->programButton->setDefault(false);
    closeButton->setDefault(true);
    closeButton->setEnabled(true);
    closeButton->show();
    closeButton->setFocus();
    m_navigation.setFinished();
  });
  connect(engine, &UpdateEngine::runEnding, this, [this] {
    m_services.cursor.showDefault();
    closeButton->setEnabled(true);
  });
  connect(engine, &UpdateEngine::runFinished, this, [this, update] {
    // The status line now holds the run's result: an alert where the platform's bridge to
    // assistive tools passes alerts on (Qt's AT-SPI bridge drops them; there the focus speaks).
    QAccessibleEvent result(update->statusLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&result);
    // After a success Close has the focus. Otherwise the focus goes to the result itself, which a
    // screen reader then reads out, and from where Tab leads on to the log that says what went
    // wrong; Enter there ends nothing by accident.
    if (!m_navigation.finished()) {
      update->statusLabel->setFocusPolicy(Qt::TabFocus);
      update->statusLabel->setFocus(Qt::OtherFocusReason);
    }
  });
}

void WizardWindow::setTabOrder() {
  const QList<QWidget*> chain = {pages,
                                 readmePage->readmeView,
                                 devicePage->deviceList,
                                 devicePage->refreshButton,
                                 devicePage->selectAllButton,
                                 devicePage->selectNoneButton,
                                 updatePage->logView,
                                 updatePage->programButton,
                                 nextButton,
                                 closeButton,
                                 backButton};
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  // The folder choice sits above the readme.
  if (readmePage->folderChoice) {
    QWidget::setTabOrder(pages, readmePage->chooseFolderButton);
    QWidget::setTabOrder(readmePage->chooseFolderButton, readmePage->recentFoldersButton);
  }
}

// Names where a control has no caption of its own or where the caption reads badly aloud
// ("<< Back"), and descriptions where the caption does not say what the control does.
void WizardWindow::describeForAssistiveTools() {
  const auto describe = [](QWidget* widget, const QString& name, const QString& description) {
    if (!name.isEmpty()) widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
  };
  describe(pages, tr("Firmware update wizard"),
           tr("The wizard's pages; Next and Back move between them"));
  describe(readmePage, tr("Readme"), QString());
  describe(devicePage, tr("Select Devices"), QString());
  describe(releaseNotesPage, tr("Release Notes"), QString());
  describe(updatePage, tr("Update Firmware"), QString());
  describe(readmePage->readmeView, tr("Firmware update instructions"),
           tr("The instructions from readme.txt in the working folder"));
  describe(devicePage->deviceList, tr("Available Vandrel hardware"),
           tr("Select the devices to update; the context menu flashes the LEDs of "
              "the selected devices"));
  describe(devicePage->refreshButton, QString(), tr("Reads the attached devices again (F5)"));
  describe(devicePage->selectAllButton, QString(), tr("Selects every device in the list (Ctrl+A)"));
  describe(devicePage->selectNoneButton, QString(), tr("Clears the selection of devices"));
  describe(updatePage->programButton, QString(),
           tr("Programs every selected device with its firmware package"));
  describe(updatePage->statusLabel, QString(), tr("Status of the firmware update"));
  describe(updatePage->progressBar, tr("Devices finished"),
           tr("How many of the selected devices have been programmed"));
  describe(updatePage->logView, tr("Programming log"),
           tr("What the flashing libraries report while they program"));
  describe(backButton, tr("Back"), tr("Goes to the previous page"));
  describe(nextButton, tr("Next"), tr("Goes to the next page"));
  describe(closeButton, QString(), tr("Closes the wizard"));
  updatePage->statusCaption->setBuddy(updatePage->statusLabel);
}

// The window's least size now. A page that is not showing does not hear of a new size of one of
// its controls, so every page is measured again.
QSize WizardWindow::minimumSizeNow() {
  for (int i = 0; i < pages->count(); ++i) {
    invalidateLayouts(pages->widget(i)->layout());
    pages->widget(i)->updateGeometry();
  }
  pages->layout()->invalidate();
  pages->updateGeometry();
  invalidateLayouts(layout());
  return layout()->minimumSize();
}

// The designed size, or larger where the controls need it, but never larger than the screen's
// work area with the window's frame (a large font or a high scale factor on a small screen).
void WizardWindow::fitToScreen() {
  const DesignScale scale;
  QLabel* hint = devicePage->hintLabel;
  hint->setWordWrap(false);
  for (const Designed& giver : m_heightGivers) giver.widget->setMinimumHeight(giver.extent);
  for (const Designed& giver : m_widthGivers) giver.widget->setFixedWidth(giver.extent);
  const QSize needed = scale(800, 433).expandedTo(minimumSizeNow());
  QSize size = needed;
  if (QScreen* screen = this->screen())
    size = size.boundedTo(screen->availableGeometry().size() - frameAllowance());

  // Too narrow: the hint beside the list's buttons wraps, and the status line and the progress
  // bar give up width, down to half of it. Buttons and captions keep theirs.
  hint->setWordWrap(size.width() < needed.width());
  if (const int excess = minimumSizeNow().width() - size.width(); excess > 0) {
    for (const Designed& giver : m_widthGivers)
      giver.widget->setFixedWidth(std::max(giver.extent / 2, giver.extent - excess));
  }
  // Too short: the readme, the list and the log give up height, down to a few lines.
  if (const int excess = minimumSizeNow().height() - size.height(); excess > 0) {
    for (const Designed& giver : m_heightGivers) {
      const int least = 4 * giver.widget->fontMetrics().lineSpacing();
      const int height = giver.widget->minimumHeight();
      giver.widget->setMinimumHeight(std::min(height, std::max(least, height - excess)));
    }
  }
  setFixedSize(size);
}

// What the window manager adds around the window. Until it has framed the window the frame reads
// as nothing; then the style's title bar and borders stand in for it, so that the framed window
// fits the screen from the start rather than its inside alone.
QSize WizardWindow::frameAllowance() const {
  if (const QSize frame = measuredFrame(); !frame.isNull()) return frame;
  const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  return {2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2 * border};
}

QSize WizardWindow::measuredFrame() const { return frameGeometry().size() - size(); }

void WizardWindow::placeInWorkArea() {
  if (QScreen* screen = this->screen()) {
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(), size() + frameAllowance());
    frame.moveCenter(available.center());
    // The title bar stays on the screen, where the window can be moved by it.
    frame.moveTopLeft(
        {std::max(frame.left(), available.left()), std::max(frame.top(), available.top())});
    move(frame.topLeft());
  }
}

bool WizardWindow::event(QEvent* event) {
  // Once framed and active, the real frame is known: where it differs from the allowance, the
  // window is fitted and placed once more.
  if (event->type() == QEvent::WindowActivate && m_shown && !m_framed) {
    if (!measuredFrame().isNull()) {
      m_framed = true;
      const QSize allowed = size();
      fitToScreen();
      const QScreen* screen = this->screen();
      if (size() != allowed || (screen && !screen->availableGeometry().contains(frameGeometry())))
        placeInWorkArea();
    }
  }
  return QWidget::event(event);
}

void WizardWindow::showEvent(QShowEvent* event) {
  if (!m_shown) {
    m_shown = true;
    FormShow();
    fitToScreen();
    placeInWorkArea();
    pages->setFocus();
  }
  QWidget::showEvent(event);
}

bool WizardWindow::isTextView(QObject* object) const {
  return object == readmePage->readmeView || object == updatePage->logView;
}

void WizardWindow::keyPressEvent(QKeyEvent* event) {
  const bool inTextView = isTextView(focusWidget());
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (inTextView) break;
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        if (focused->isEnabled()) focused->click();
        return;
      }
      // The default button: Next, or Close once a run has succeeded and hidden Next.
      for (QPushButton* candidate : {nextButton, closeButton}) {
        if (candidate->isDefault() && candidate->isVisible()) {
          if (candidate->isEnabled()) candidate->click();
          return;
        }
      }
      return;
    }
    case Qt::Key_Escape:
      if (inTextView) return;
      if (closeButton->isEnabled() && closeButton->isVisible()) closeButton->click();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
  // Leave Ctrl+A to the window's action (Escape in a text view is handled by keyPressEvent).
  if (isTextView(watched) && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WizardWindow::FormShow() {
  UpdateDeviceList();
  m_services.driver.qelInitializeLibrary();
  m_navigation.ShowFirstPage();
  offerOtherFolder();
}

void WizardWindow::offerOtherFolder() {
  const FirmwareFolder* firmware = m_services.firmwareFolder;
  if (!firmware) return;
  if (firmware->currentHoldsFirmware()) {
    readmePage->hideFolderChoice();
    return;
  }
  // Only folders that would help: not this one, and none that lost its firmware meanwhile.
  const QString current = firmware->current();
  QStringList recent;
  for (const QString& folder : firmware->recentFolders())
    if (folder != current && FirmwareFolder::holdsFirmware(folder)) recent << folder;
  readmePage->offerFolders(current, recent);
}

void WizardWindow::chooseFolder(const QString& folder) {
  FirmwareFolder* firmware = m_services.firmwareFolder;
  if (!firmware) return;
  try {
    firmware->choose(folder);
  } catch (const FolderError& error) {
    readmePage->showFolderProblem(
        tr("Cannot open the folder %1: %2")
            .arg(QDir::toNativeSeparators(folder), whyNotEnterable(folder, error)));
    return;
  }
  setWindowTitle(firmware->windowTitle(m_caption));
  FormShow();
  // As at start: Enter on the readme page means Next.
  if (readmePage->folderChoice->isHidden()) pages->setFocus();
}

void WizardWindow::NextBtnClick() { m_navigation.NextBtnClick(); }
void WizardWindow::BackBtnClick() { m_navigation.BackBtnClick(); }
void WizardWindow::ListViewDblClick() { m_navigation.ListViewDblClick(); }
void WizardWindow::CloseBtnClick() { m_navigation.CloseBtnClick(); }
void WizardWindow::RefreshBtnClick() { UpdateDeviceList(); }

// While a run goes on, the devices it programs were fixed at Start: nothing changes the
// selection under it.
void WizardWindow::SelectAllBtnClick() {
  if (!m_core.engine.isRunning()) m_core.devices.setAllSelected(true);
}
void WizardWindow::SelectNoneBtnClick() {
  if (!m_core.engine.isRunning()) m_core.devices.setAllSelected(false);
}

void WizardWindow::PopupMenu1Popup() {
  devicePage->flashLedsAction->setEnabled(flashLedsEnabled(m_core.devices));
}
void WizardWindow::FlashLEDs1Click() { m_leds->FlashSelectedLeds(); }
// Not exec(): a dialog opened from the log during a run must not hold the run.
void WizardWindow::UpdateHistoryClick() {
  auto* dialog = new HistoryDialog(m_services.history.location(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();  // window-modal, without an event loop of its own
}
void WizardWindow::UpdateDeviceList() { m_core.deviceList.UpdateDeviceList(); }

void WizardWindow::ProgramBtnClick() {
  // A close request during the run is carried out when it has ended.
  CloseDeferral deferral(this);
  if (m_core.engine.run(m_core.devices.selectedRows()) == UpdateEngine::Start::NothingChosen)
    updatePage->programButton->setEnabled(false);
}

void WizardWindow::UpdateReleaseNotesButtons() {
  rebuildReleaseNotesButtons(m_core.devices, m_services.flash, *m_releaseNotesButtons);
}

void WizardWindow::WMDeviceChange(DeviceChangeMessage& message) {
  UpdateDeviceList();
  message.result = 1;
}

int WizardWindow::pageCount() const { return pages->count(); }
int WizardWindow::activePageIndex() const { return pages->currentIndex(); }
void WizardWindow::setActivePageIndex(int index) { pages->setCurrentIndex(index); }
bool WizardWindow::isUpdateSheetActive() const { return pages->currentWidget() == updatePage; }
void WizardWindow::setNextEnabled(bool enabled) { nextButton->setEnabled(enabled); }
void WizardWindow::setBackEnabled(bool enabled) { backButton->setEnabled(enabled); }
void WizardWindow::setProgramEnabled(bool enabled) {
  updatePage->programButton->setEnabled(enabled);
}
void WizardWindow::setStatusText(const QString& text) { updatePage->setStatusText(text); }
int WizardWindow::selectedDeviceCount() const { return m_core.devices.selectedCount(); }
void WizardWindow::clearReadme() { readmePage->readmeView->clear(); }
void WizardWindow::appendReadmeText(const QString& text) { readmePage->appendText(text); }
void WizardWindow::closeWindow() { close(); }
