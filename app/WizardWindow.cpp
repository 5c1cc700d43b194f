// The wizard's shell: pages, button bar, page and keyboard rules, and the window's state while a
// run holds it.
#include "app/WizardWindow.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "app/DesignScale.h"
#include "app/DeviceSelectionPage.h"
#include "app/FirmwareFolder.h"
#include "app/FirstFrame.h"
#include "app/FittedButton.h"
#include "app/HistoryDialog.h"
#include "app/PageLayout.h"
#include "app/ReadmePage.h"
#include "app/ReleaseNotesPage.h"
#include "app/UpdatePage.h"
#include "app/WindowFitting.h"
#include "app/WorkingFolderChoice.h"
#include "platform/DeviceChangeSource.h"
#include "programming/UpdateCore.h"

using namespace Qt::StringLiterals;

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

// The readme and the log: Enter and Escape keep their meaning there.
bool isTextView(const QObject* object) { return qobject_cast<const QPlainTextEdit*>(object); }

}  // namespace

WizardWindow::WizardWindow(UpdateCore& core, const WizardServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_core(core),
      m_services(services),
      m_navigation(*this) {
  const DesignScale scale;
  m_caption = tr("Vandrel Firmware update");
  setWindowTitle(services.firmwareFolder ? services.firmwareFolder->windowTitle(m_caption)
                                         : m_caption);
  setFont(scale.font(kTahoma, 11));

  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(u"pages"_s);
  m_pages->setContentsMargins(scale(4), scale(4), scale(4), scale(4));
  // First in the tab order and focused at start, so that Enter on the readme page means Next.
  m_pages->setFocusPolicy(Qt::StrongFocus);
  m_readmePage = new ReadmePage;
  m_devicePage =
      new DeviceSelectionPage(core, services.driver, services.cursor, services.libraries);
  m_releaseNotesPage =
      new ReleaseNotesPage(core.devices, core.packages, services.folder, services.opener);
  m_updatePage = new UpdatePage(core);
  m_readmePage->setObjectName(u"readmePage"_s);
  m_devicePage->setObjectName(u"devicePage"_s);
  m_releaseNotesPage->setObjectName(u"releaseNotesPage"_s);
  m_updatePage->setObjectName(u"updatePage"_s);
  for (WizardPage* page : allPages()) m_pages->addWidget(page);
  createButtonBar();
  QBoxLayout* window = boxLayout(QBoxLayout::TopToBottom, this, {});
  window->addWidget(m_pages, 1);
  window->addWidget(m_buttonBar);
  if (services.firmwareFolder) {
    m_folderChoice = new WorkingFolderChoice(*services.firmwareFolder, *m_readmePage, this);
    connect(m_folderChoice, &WorkingFolderChoice::entered, this,
            &WizardWindow::startOverInChosenFolder);
  }

  // F5 and Ctrl+A work on every page.
  addActions(m_devicePage->windowActions());
  connect(m_devicePage, &DeviceSelectionPage::nextRequested, this,
          [this] { m_navigation.ListViewDblClick(); });
  connect(m_devicePage, &DeviceSelectionPage::historyRequested, this, &WizardWindow::showHistory);
  connect(m_updatePage, &UpdatePage::historyRequested, this, &WizardWindow::showHistory);
  for (QPlainTextEdit* view : findChildren<QPlainTextEdit*>()) view->installEventFilter(this);
  setTabOrder();
  describeForAssistiveTools();

  WizardPage::Yielding yielding;
  for (const WizardPage* page : allPages()) {
    const WizardPage::Yielding own = page->yielding();
    yielding.shorter += own.shorter;
    yielding.narrower += own.narrower;
    yielding.wrapping += own.wrapping;
  }
  m_fitting = new WindowFitting(*this, *m_pages, scale(800, 433), yielding);
  m_fitting->fit();
  // Neither shows on the first frame.
  afterFirstFrame(*this, [this] {
    for (WizardPage* page : allPages()) page->finishAfterFirstFrame();
    m_fitting->fitEveryPage();
    setWindowIcon(applicationIcon());
  });

  followEngine();
  m_deviceChanges = std::make_unique<DeviceChangeSource>(
      [this](DeviceChangeMessage& message) { WMDeviceChange(message); }, services.benchFile);
}

WizardWindow::~WizardWindow() = default;

QList<WizardPage*> WizardWindow::allPages() const {
  return {m_readmePage, m_devicePage, m_releaseNotesPage, m_updatePage};
}

void WizardWindow::createButtonBar() {
  const DesignScale scale;
  m_buttonBar = new QFrame;
  m_buttonBar->setObjectName(u"buttonBar"_s);
  m_buttonBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
  m_buttonBar->setLineWidth(1);
  m_buttonBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const QSize buttonSize = scale(80, 25);
  m_backButton = new FittedButton(tr("<< &Back"), buttonSize);
  m_nextButton = new FittedButton(tr("&Next >>"), buttonSize);
  m_closeButton = new FittedButton(tr("Close"), buttonSize);
  m_backButton->setObjectName(u"backButton"_s);
  m_nextButton->setObjectName(u"nextButton"_s);
  m_closeButton->setObjectName(u"closeButton"_s);
  // Inside the one-pixel bevel: Back at 488, Next at 584, Close at 704, all 16 from the top.
  QBoxLayout* bar = boxLayout(QBoxLayout::LeftToRight, m_buttonBar,
                              {scale(15), scale(15), scale(15), scale(14)}, 0);
  bar->addStretch(1);
  bar->addWidget(m_backButton);
  bar->addSpacing(scale(16));
  bar->addWidget(m_nextButton);
  bar->addSpacing(scale(40));
  bar->addWidget(m_closeButton);
  m_nextButton->setDefault(true);
  connect(m_nextButton, &QPushButton::clicked, this, &WizardWindow::NextBtnClick);
  connect(m_backButton, &QPushButton::clicked, this, &WizardWindow::BackBtnClick);
  connect(m_closeButton, &QPushButton::clicked, this, &WizardWindow::CloseBtnClick);
}

// The shell's part of a run; each page follows the rest itself.
void WizardWindow::followEngine() {
  UpdateEngine* engine = &m_core.engine;
  connect(engine, &UpdateEngine::runningChanged, this, &WizardWindow::showRunning);
  connect(engine, &UpdateEngine::workerStarting, this, [this] { m_backButton->setEnabled(false); });
  connect(engine, &UpdateEngine::succeeded, this, &WizardWindow::showSuccess);
  // After a success Close has the focus; otherwise the result takes it.
  connect(engine, &UpdateEngine::runFinished, this,
          [this] { m_updatePage->showResult(!m_navigation.finished()); });
}

// The one place that holds the window while a run goes on.
void WizardWindow::showRunning(bool running) {
  if (running) {
    m_closeButton->setEnabled(false);
    m_services.cursor.showHourglass();
  } else {
    m_services.cursor.showDefault();
    m_closeButton->setEnabled(true);
  }
  for (WizardPage* page : allPages()) page->setRunning(running);
}

void WizardWindow::showSuccess() {
  m_backButton->hide();
  m_nextButton->hide();
  m_closeButton->setDefault(true);
  m_closeButton->setEnabled(true);
  m_closeButton->show();
  m_closeButton->setFocus();
  m_navigation.setFinished();
}

void WizardWindow::setTabOrder() {
  QList<QWidget*> chain = {m_pages};
  for (const WizardPage* page : allPages()) chain += page->tabChain();
  chain += {m_nextButton, m_closeButton, m_backButton};
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Names where a control has no caption of its own or where the caption reads badly aloud
// ("<< Back"), and descriptions where the caption does not say what the control does.
void WizardWindow::describeForAssistiveTools() {
  const auto describe = [](QWidget* widget, const QString& name, const QString& description) {
    if (!name.isEmpty()) widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
  };
  describe(m_pages, tr("Firmware update wizard"),
           tr("The wizard's pages; Next and Back move between them"));
  describe(m_backButton, tr("Back"), tr("Goes to the previous page"));
  describe(m_nextButton, tr("Next"), tr("Goes to the next page"));
  describe(m_closeButton, QString(), tr("Closes the wizard"));
}

void WizardWindow::showEvent(QShowEvent* event) {
  if (!m_shown) {
    m_shown = true;
    FormShow();
    m_fitting->fitAndPlaceShown();
    m_pages->setFocus();
  }
  QWidget::showEvent(event);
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
      for (QPushButton* candidate : {m_nextButton, m_closeButton}) {
        if (candidate->isDefault() && candidate->isVisible()) {
          if (candidate->isEnabled()) candidate->click();
          return;
        }
      }
      return;
    }
    case Qt::Key_Escape:
      if (inTextView) return;
      if (m_closeButton->isEnabled() && m_closeButton->isVisible()) m_closeButton->click();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool keyEvent =
      event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  if (keyEvent && isTextView(watched)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Leave Ctrl+A to the window's action (Escape in a text view is handled by keyPressEvent).
    if (event->type() == QEvent::ShortcutOverride && key->matches(QKeySequence::SelectAll)) {
      event->ignore();
      return true;
    }
    // Alt with a letter is a caption's shortcut. One that reaches a text view belongs to no
    // enabled control of the showing page (a disabled Back during a run, a button of another
    // page): it does nothing, and never types its letter into the readme or the log.
    if (event->type() == QEvent::KeyPress && key->modifiers().testFlag(Qt::AltModifier) &&
        !key->text().isEmpty())
      return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WizardWindow::FormShow() {
  UpdateDeviceList();
  m_services.driver.qelInitializeLibrary();
  m_navigation.ShowFirstPage();
  if (m_folderChoice) m_folderChoice->offer();
}

void WizardWindow::startOverInChosenFolder() {
  setWindowTitle(m_services.firmwareFolder->windowTitle(m_caption));
  FormShow();
  // As at start: Enter on the readme page means Next.
  if (!m_readmePage->offersFolderChoice()) m_pages->setFocus();
}

void WizardWindow::NextBtnClick() { m_navigation.NextBtnClick(); }
void WizardWindow::BackBtnClick() { m_navigation.BackBtnClick(); }
void WizardWindow::CloseBtnClick() { m_navigation.CloseBtnClick(); }

// Not exec(): a dialog opened from the log during a run must not hold the run.
void WizardWindow::showHistory() {
  auto* dialog = new HistoryDialog(m_services.history.location(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();  // window-modal, without an event loop of its own
}

void WizardWindow::UpdateDeviceList() { m_core.deviceList.UpdateDeviceList(); }

void WizardWindow::WMDeviceChange(DeviceChangeMessage& message) {
  // During a run the list is held; the run reads the devices again before its next write.
  m_core.deviceList.noteDeviceChange();
  UpdateDeviceList();
  message.result = 1;
}

int WizardWindow::pageCount() const { return m_pages->count(); }
int WizardWindow::activePageIndex() const { return m_pages->currentIndex(); }
void WizardWindow::setActivePageIndex(int index) { m_pages->setCurrentIndex(index); }
bool WizardWindow::isUpdateSheetActive() const { return m_pages->currentWidget() == m_updatePage; }
void WizardWindow::enterActivePage() {
  static_cast<WizardPage*>(m_pages->currentWidget())->enter();
}
void WizardWindow::setNextEnabled(bool enabled) { m_nextButton->setEnabled(enabled); }
void WizardWindow::setBackEnabled(bool enabled) { m_backButton->setEnabled(enabled); }
void WizardWindow::setProgramEnabled(bool enabled) { m_updatePage->setProgramEnabled(enabled); }
void WizardWindow::setStatusText(const QString& text) { m_updatePage->setStatusText(text); }
int WizardWindow::selectedDeviceCount() const { return m_core.devices.selectedCount(); }
void WizardWindow::clearReadme() { m_readmePage->clearText(); }
void WizardWindow::appendReadmeText(const QString& text) { m_readmePage->appendText(text); }
void WizardWindow::closeWindow() { close(); }
