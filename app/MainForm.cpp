// The wizard window: components, layout at 96 dpi, keyboard rules, and the handlers.
#include "app/MainForm.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTextCursor>

#include "app/AppIcon.h"
#include "app/HistoryDialog.h"
#include "devices/DeviceImages.h"
#include "firmware/ReleaseNotesPage.h"
#include "platform/DeviceChangeSource.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgressLog.h"

TMainForm* MainForm = nullptr;

namespace {

QFont tahoma(int pixelSize, bool bold = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont courierNew(int pixelSize) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(pixelSize);
  return font;
}

QLabel* label(const QString& text, QWidget* parent, int left, int top, const QFont& font) {
  auto* result = new QLabel(text, parent);
  result->setFont(font);
  result->move(left, top);
  result->adjustSize();
  return result;
}

QPushButton* button(const QString& text, QWidget* parent, const QRect& geometry) {
  auto* result = new QPushButton(text, parent);
  result->setGeometry(geometry);
  result->setAutoDefault(false);
  return result;
}

QFrame* headerPanel(QWidget* page) {
  auto* panel = new QFrame(page);
  panel->setGeometry(0, 0, 792, 41);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

}  // namespace

TMainForm::TMainForm(const MainFormServices& services, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_packages(services.flash, services.folder),
      m_navigation(*this, Finished, [this] { UpdateReleaseNotesButtons(); }) {
  MainForm = this;
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
  setWindowTitle(QStringLiteral("Vandrel Firmware update"));
  setWindowIcon(programIcon());
  setFont(tahoma(11));
  setFixedSize(800, 433);
  createComponents();
  m_deviceList = std::make_unique<DeviceListRebuild>(services.driver, *ListView, services.cursor,
                                                     DoNotUpdateList);
  m_leds = std::make_unique<LedIdentification>(services.driver, *ListView, services.cursor);
  m_releaseNotesButtons = std::make_unique<WidgetReleaseNotesButtons>(
      ReleaseNotesSheet, services.folder, services.opener);
  m_log = new PlainTextLog(Memo1);
  setMainWindowLog(m_log);
  m_run = std::make_unique<ProgrammingRun>(*ListView, services.flash, m_packages, services.folder,
                                           services.tones, services.cursor,
                                           static_cast<RunView&>(*this), services.run, this);
  m_deviceChanges = std::make_unique<DeviceChangeSource>(
      [this](DeviceChangeMessage& message) { WMDeviceChange(message); }, services.benchFile);
}

TMainForm::~TMainForm() {
  setMainWindowLog(nullptr);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::createComponents() {
  PageControl = new QStackedWidget(this);
  PageControl->setGeometry(0, 0, 800, 377);
  PageControl->setContentsMargins(4, 4, 4, 4);
  // First in the tab order and focused at start, so that Enter on the readme page means Next.
  PageControl->setFocusPolicy(Qt::StrongFocus);
  createReadmeSheet();
  createSelectDevicesSheet();
  createReleaseNotesSheet();
  createUpdateSheet();
  createBottomBar();
  createActions();
  setTabOrder();
}

void TMainForm::createReadmeSheet() {
  ReadmeSheet = new QWidget;
  ReadmeSheet->setWindowTitle(QStringLiteral("Readme"));
  PageControl->addWidget(ReadmeSheet);
  Panel4 = headerPanel(ReadmeSheet);
  Label5 = label(QStringLiteral("Firmware Update Instructions"), Panel4, 8, 8, tahoma(13, true));
  ReadmeMemo = new QPlainTextEdit(ReadmeSheet);
  ReadmeMemo->setGeometry(0, 41, 792, 328);
  ReadmeMemo->setFont(courierNew(12));
  ReadmeMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ReadmeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ReadmeMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ReadmeMemo->setTabChangesFocus(true);
}

void TMainForm::createSelectDevicesSheet() {
  SelectDevicesSheet = new QWidget;
  SelectDevicesSheet->setWindowTitle(QStringLiteral("Select Devices"));
  PageControl->addWidget(SelectDevicesSheet);
  Panel1 = headerPanel(SelectDevicesSheet);
  Label1 = label(QStringLiteral("The following Vandrel Hardware is available:"), Panel1, 8, 8,
                 tahoma(13, true));
  ListView = new DeviceListWidget(SelectDevicesSheet);
  ListView->setGeometry(0, 41, 792, 233);
  ImageListDevList = deviceImages();
  ListView->setDeviceImages(ImageListDevList);
  RefreshBtn = button(QString(), SelectDevicesSheet, {12, 288, 75, 25});
  SelectAllBtn = button(QString(), SelectDevicesSheet, {106, 288, 75, 25});
  SelectNoneBtn = button(QString(), SelectDevicesSheet, {200, 288, 75, 25});
  Label2 =
      label(QStringLiteral("Select the device(s) you want to update, and click the Next button."),
            SelectDevicesSheet, 297, 293, font());
}

void TMainForm::createReleaseNotesSheet() {
  ReleaseNotesSheet = new QWidget;
  ReleaseNotesSheet->setWindowTitle(QStringLiteral("ReleaseNotes"));
  PageControl->addWidget(ReleaseNotesSheet);
  Label4 = label(QStringLiteral("Release Notes"), ReleaseNotesSheet, 8, 8, tahoma(13, true));
  Label6 = label(QStringLiteral("Click a button to view firmware release notes."),
                 ReleaseNotesSheet, 8, 32, tahoma(13));
}

void TMainForm::createUpdateSheet() {
  UpdateSheet = new QWidget;
  UpdateSheet->setWindowTitle(QStringLiteral("Update Firmware"));
  PageControl->addWidget(UpdateSheet);
  ProgramBtn = button(QStringLiteral("&Start Upgrade"), UpdateSheet, {20, 28, 80, 30});
  Label3 = label(QStringLiteral("Status:"), UpdateSheet, 124, 36, font());
  StatusText = new QLabel(UpdateSheet);
  StatusText->setGeometry(168, 34, 350, 20);
  StatusText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusText->setFont(tahoma(13, true));
  ProgressBar = new QProgressBar(UpdateSheet);
  ProgressBar->setGeometry(20, 85, 498, 20);
  ProgressBar->setRange(0, 1);
  ProgressBar->setValue(0);
  Memo1 = new QPlainTextEdit(UpdateSheet);
  Memo1->setGeometry(0, 369 - 237, 792, 237);
  Memo1->setFont(courierNew(11));
  QPalette navy = Memo1->palette();
  navy.setColor(QPalette::Text, QColor(0, 0, 128));
  Memo1->setPalette(navy);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
}

void TMainForm::createBottomBar() {
  Panel2 = new QFrame(this);
  Panel2->setGeometry(0, 377, 800, 56);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setLineWidth(1);
  BackBtn = button(QStringLiteral("<< &Back"), Panel2, {488, 16, 80, 25});
  NextBtn = button(QStringLiteral("&Next >>"), Panel2, {584, 16, 80, 25});
  CloseBtn = button(QStringLiteral("Close"), Panel2, {704, 16, 80, 25});
  NextBtn->setDefault(true);
  connect(NextBtn, &QPushButton::clicked, this, &TMainForm::NextBtnClick);
  connect(BackBtn, &QPushButton::clicked, this, &TMainForm::BackBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);
  connect(ProgramBtn, &QPushButton::clicked, this, &TMainForm::ProgramBtnClick);
}

void TMainForm::createActions() {
  ActionList1 = new QActionGroup(this);
  ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  auto action = [this](const QString& caption, const QKeySequence& shortcut, QPushButton* button,
                       void (TMainForm::*handler)()) {
    auto* result = new QAction(caption, ActionList1);
    result->setShortcut(shortcut);
    result->setShortcutContext(Qt::WindowShortcut);
    addAction(result);
    connect(result, &QAction::triggered, this, handler);
    button->setText(caption);
    connect(button, &QPushButton::clicked, result, &QAction::trigger);
    return result;
  };
  RefreshAction = action(QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5), RefreshBtn,
                         &TMainForm::RefreshBtnClick);
  SelectAllAction = action(QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                           SelectAllBtn, &TMainForm::SelectAllBtnClick);
  SelectNoneAction = action(QStringLiteral("Select N&one"), QKeySequence(), SelectNoneBtn,
                            &TMainForm::SelectNoneBtnClick);

  PopupMenu1 = new QMenu(this);
  FlashLEDs1 = PopupMenu1->addAction(QStringLiteral("Flash LEDs"));
  connect(FlashLEDs1, &QAction::triggered, this, &TMainForm::FlashLEDs1Click);
  UpdateHistoryAction = PopupMenu1->addAction(QStringLiteral("Update &History..."));
  connect(UpdateHistoryAction, &QAction::triggered, this, &TMainForm::UpdateHistoryClick);
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(ListView->viewport()->mapToGlobal(at));
  });
  connect(ListView, &DeviceListWidget::listDoubleClicked, this, &TMainForm::ListViewDblClick);

  // In a memo, Ctrl+A is the window's Select All, not the memo's own.
  ReadmeMemo->installEventFilter(this);
  Memo1->installEventFilter(this);
}

void TMainForm::setTabOrder() {
  const QList<QWidget*> chain = {PageControl,  ReadmeMemo,    ListView, RefreshBtn,
                                 SelectAllBtn, SelectNoneBtn, Memo1,    ProgramBtn,
                                 NextBtn,      CloseBtn,      BackBtn};
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TMainForm::placeInWorkArea() {
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  if (!m_shown) {
    m_shown = true;
    placeInWorkArea();
    FormShow();
    PageControl->setFocus();
  }
  QWidget::showEvent(event);
}

bool TMainForm::isMemo(QObject* object) const { return object == ReadmeMemo || object == Memo1; }

void TMainForm::keyPressEvent(QKeyEvent* event) {
  const bool inMemo = isMemo(focusWidget());
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (inMemo) break;
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        if (focused->isEnabled()) focused->click();
        return;
      }
      // The default button: Next, or Close once a run has succeeded and hidden Next.
      for (QPushButton* candidate : {NextBtn, CloseBtn}) {
        if (candidate->isDefault() && candidate->isVisible()) {
          if (candidate->isEnabled()) candidate->click();
          return;
        }
      }
      return;
    }
    case Qt::Key_Escape:
      if (inMemo) return;
      if (CloseBtn->isEnabled() && CloseBtn->isVisible()) CloseBtn->click();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Leave Ctrl+A to the window's action (Escape in a memo is handled by keyPressEvent).
  if (isMemo(watched) && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::FormShow() {
  ReleaseNotesList.clear();
  DoNotUpdateList = false;
  Finished = false;
  UpdateDeviceList();
  m_services.driver.qelInitializeLibrary();
  m_navigation.ShowFirstPage();
}

void TMainForm::PageControlChange() { m_navigation.PageControlChange(); }
void TMainForm::NextBtnClick() { m_navigation.NextBtnClick(); }
void TMainForm::BackBtnClick() { m_navigation.BackBtnClick(); }
void TMainForm::ListViewDblClick() { m_navigation.ListViewDblClick(); }
void TMainForm::CloseBtnClick() { m_navigation.CloseBtnClick(); }
void TMainForm::RefreshBtnClick() { UpdateDeviceList(); }
void TMainForm::SelectAllBtnClick() { ListView->setAllSelected(true); }
void TMainForm::SelectNoneBtnClick() { ListView->setAllSelected(false); }
void TMainForm::PopupMenu1Popup() { FlashLEDs1->setEnabled(flashLedsEnabled(*ListView)); }
void TMainForm::FlashLEDs1Click() { FlashSelectedLeds(); }
void TMainForm::UpdateHistoryClick() {
  HistoryDialog dialog(m_services.run.history.location(), this);
  dialog.exec();
}
void TMainForm::FlashSelectedLeds() { m_leds->FlashSelectedLeds(); }
void TMainForm::UpdateDeviceList() { m_deviceList->UpdateDeviceList(); }
void TMainForm::ProgramBtnClick() { m_run->ProgramBtnClick(); }
int32_t TMainForm::ProgramNonblocking(TProgramThread* thread) {
  return ::ProgramNonblocking(*thread, *this);
}

void TMainForm::UpdateReleaseNotesButtons() {
  rebuildReleaseNotesButtons(*ListView, m_services.flash, ReleaseNotesList, *m_releaseNotesButtons);
}

void TMainForm::WMDeviceChange(DeviceChangeMessage& message) {
  UpdateDeviceList();
  message.result = 1;
}

int TMainForm::pageCount() const { return PageControl->count(); }
int TMainForm::activePageIndex() const { return PageControl->currentIndex(); }
void TMainForm::setActivePageIndex(int index) { PageControl->setCurrentIndex(index); }
void TMainForm::hidePageTab(int) {}  // the stacked pages have no tabs to hide
bool TMainForm::isUpdateSheetActive() const { return PageControl->currentWidget() == UpdateSheet; }
void TMainForm::setNextEnabled(bool enabled) { NextBtn->setEnabled(enabled); }
void TMainForm::setBackEnabled(bool enabled) { BackBtn->setEnabled(enabled); }
void TMainForm::setProgramEnabled(bool enabled) { ProgramBtn->setEnabled(enabled); }
void TMainForm::setStatusText(const QString& text) { StatusText->setText(text); }
int TMainForm::selectedDeviceCount() const { return ListView->selectedCount(); }
void TMainForm::clearReadme() { ReadmeMemo->clear(); }
void TMainForm::appendReadmeText(const QString& text) {
  QTextCursor end(ReadmeMemo->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}
void TMainForm::closeWindow() { close(); }

void TMainForm::disableBack() { BackBtn->setEnabled(false); }
void TMainForm::disableStartUpgrade() { ProgramBtn->setEnabled(false); }
void TMainForm::setCloseEnabled(bool enabled) { CloseBtn->setEnabled(enabled); }
void TMainForm::hideBackAndNext() {
  BackBtn->hide();
  NextBtn->hide();
}
void TMainForm::makeCloseTheDefault() {
  ProgramBtn->setDefault(false);
  CloseBtn->setDefault(true);
  CloseBtn->setEnabled(true);
  CloseBtn->show();
  CloseBtn->setFocus();
}
void TMainForm::processPendingMessages() { processPendingMessagesOnce(); }
void TMainForm::setProgress(int finished, int selected) {
  ProgressBar->setRange(0, selected);
  ProgressBar->setValue(finished);
}
void TMainForm::setProgressText(const QString& text) {
  ProgressBar->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
}
void TMainForm::setDoNotUpdateList(bool on) { DoNotUpdateList = on; }
void TMainForm::setFinished() { Finished = true; }
