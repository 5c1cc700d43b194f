// The wizard window: components, layout at 96 dpi, keyboard rules, and the handlers.
#include "app/MainForm.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTextCursor>

#include "app/FittedButton.h"
#include "app/HistoryDialog.h"
#include "app/ThemeColours.h"

#include "firmware/ReleaseNotesPage.h"
#include "platform/DeviceChangeSource.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgressLog.h"

// Builds the wizard window, four stacked pages above a bar of buttons, and passes what the user
// does on to helper objects for navigation, the device list, the LEDs, the release notes and the
// programming run. The constructor makes the widgets first and then the helpers that work on them;
// the first show event resets the state, reads the devices and opens the first page. Short methods
// towards the end let the form's state be read and changed without touching its widgets. The flags
// DoNotUpdateList and Finished are kept here and handed to the device-list and navigation helpers.
// The global MainForm points to the form from its construction to its destruction.
TMainForm* MainForm = nullptr;

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
const QString kCourierNew = QStringLiteral("Courier New");

QLabel* label(const QString& text, const QFont& font) {
  auto* result = new QLabel(text);
  result->setFont(font);
  return result;
}

// `widget` placed `down` pixels below the top of its row.
QLayout* loweredBy(int down, QWidget* widget) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, down, 0, 0);
  column->setSpacing(0);
  column->addWidget(widget);
  // The stretch takes up the spare height, so the widget keeps its distance from the top however
  // tall the row becomes.
  column->addStretch();
  return column;
}

// The reader is told the format and not to guess it: guessing asks every image format plugin
// first, which loads them all before the first frame.
QIcon applicationIcon() {
  QIcon icon;
  for (const int size : {16, 32, 64, 128}) {
    // arg fills in both places of %1, so size 16 reads from the folder 16x16.
    QImageReader reader(QStringLiteral(":/icons/%1x%1/" ZORVAFLASH_APP_ID ".png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    // A picture that cannot be read gives a null pixmap, which QIcon ignores: the icon then simply
    // lacks that size.
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

// Margins and spacing are set explicitly because a layout otherwise takes them from the widget
// style, which would shift the positions worked out in the sheets below.
QBoxLayout* boxLayout(QBoxLayout::Direction direction, QWidget* parent, const QMargins& margins,
                      int spacing = 0) {
  auto* layout = new QBoxLayout(direction, parent);
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

// The window flags name the title, system menu and close button only, so there is no minimise or
// maximise button. m_navigation is built before any widget exists, and its callback uses ListView
// and m_releaseNotesButtons, so that callback must not run until the constructor body has made
// both.
TMainForm::TMainForm(const MainFormServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_packages(services.flash, services.folder),
      m_navigation(*this, Finished, [this] { UpdateReleaseNotesButtons(); }) {
  MainForm = this;
  // Registered before the window makes its first font, so that where Tahoma or Courier New is not
  // installed, the size hints taken during layout are already those of the substitute.
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
  setWindowTitle(tr("Vandrel Firmware update"));
  setWindowIcon(applicationIcon());
  setFont(m_scale.font(kTahoma, 11));
  // Must come before fitToScreen, which reads the window's layout, and before the helpers below,
  // which are given references to ListView and the pages.
  createComponents();
  fitToScreen();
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
  // Created last: a device change leads to WMDeviceChange, which uses m_deviceList and so needs
  // the rest of the form in place.
  m_deviceChanges = std::make_unique<DeviceChangeSource>(
      [this](DeviceChangeMessage& message) { WMDeviceChange(message); }, services.benchFile);
}

// The log is withdrawn while the memo it writes to still exists, as child widgets are deleted only
// afterwards, by the base class. MainForm is cleared only if it still points here, since a form
// constructed later will have replaced it.
TMainForm::~TMainForm() {
  setMainWindowLog(nullptr);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::createComponents() {
  PageControl = new QStackedWidget(this);
  PageControl->setContentsMargins(m_scale(4), m_scale(4), m_scale(4), m_scale(4));
  // First in the tab order and focused at start, so that Enter on the readme page means Next.
  PageControl->setFocusPolicy(Qt::StrongFocus);
  // The order of these calls is the order of the pages, because addPage appends: readme is index
  // 0, device selection 1, release notes 2 and update 3.
  createReadmeSheet();
  createSelectDevicesSheet();
  createReleaseNotesSheet();
  createUpdateSheet();
  createBottomBar();
  QBoxLayout* window = boxLayout(QBoxLayout::TopToBottom, this, {});
  window->addWidget(PageControl, 1);
  window->addWidget(Panel2);
  // Needs the sheets and the bottom bar finished: it connects ListView and the list's buttons and
  // filters both memos, and the two calls after it go through widgets of every page.
  createActions();
  setTabOrder();
  describeForAssistiveTools();
}

QFrame* TMainForm::headerPanel(QLabel* caption) {
  auto* panel = new QFrame;
  panel->setFrameShape(QFrame::NoFrame);
  panel->setMinimumHeight(m_scale(41));
  // The fixed vertical policy holds the panel to its size hint, so spare height goes to the widget
  // below it. The hint still grows with a larger caption font, and 41 scaled pixels is only the
  // lower limit.
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  QBoxLayout* layout =
      boxLayout(QBoxLayout::TopToBottom, panel, {m_scale(8), m_scale(8), m_scale(8), m_scale(8)});
  layout->addWidget(caption, 0, Qt::AlignLeft | Qt::AlignTop);
  return panel;
}

QWidget* TMainForm::addPage(const QString& title) {
  auto* page = new QWidget;
  page->setWindowTitle(title);
  PageControl->addWidget(page);
  return page;
}

// Names where a control has no caption of its own or where the caption reads badly aloud
// ("<< Back"), and descriptions where the caption does not say what the control does.
void TMainForm::describeForAssistiveTools() {
  const auto describe = [](QWidget* widget, const QString& name, const QString& description) {
    // An empty name is not set, so assistive tools go on using the control's own caption. The
    // description is set in either case.
    if (!name.isEmpty()) widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
  };
  describe(PageControl, tr("Firmware update wizard"),
           tr("The wizard's pages; Next and Back move between them"));
  describe(ReadmeSheet, tr("Readme"), QString());
  describe(SelectDevicesSheet, tr("Select Devices"), QString());
  describe(ReleaseNotesSheet, tr("Release Notes"), QString());
  describe(UpdateSheet, tr("Update Firmware"), QString());
  describe(ReadmeMemo, tr("Firmware update instructions"),
           tr("The instructions from readme.txt in the working folder"));
  describe(ListView, tr("Available Vandrel hardware"),
           tr("Select the devices to update; the context menu flashes the LEDs of "
              "the selected devices"));
  describe(RefreshBtn, QString(), tr("Reads the attached devices again (F5)"));
  describe(SelectAllBtn, QString(), tr("Selects every device in the list (Ctrl+A)"));
  describe(SelectNoneBtn, QString(), tr("Clears the selection of devices"));
  describe(ProgramBtn, QString(), tr("Programs every selected device with its firmware package"));
  describe(StatusText, QString(), tr("Status of the firmware update"));
  describe(ProgressBar, tr("Devices finished"),
           tr("How many of the selected devices have been programmed"));
  describe(Memo1, tr("Programming log"),
           tr("What the flashing libraries report while they program"));
  describe(BackBtn, tr("Back"), tr("Goes to the previous page"));
  describe(NextBtn, tr("Next"), tr("Goes to the next page"));
  describe(CloseBtn, QString(), tr("Closes the wizard"));
  // The buddy relation lets assistive tools present "Status:" as the label of StatusText.
  Label3->setBuddy(StatusText);
}

void TMainForm::createReadmeSheet() {
  ReadmeSheet = addPage(tr("Readme"));
  Label5 = label(tr("Firmware Update Instructions"), m_scale.font(kTahoma, 13, true));
  Panel4 = headerPanel(Label5);
  ReadmeMemo = new QPlainTextEdit;
  ReadmeMemo->setFont(m_scale.font(kCourierNew, 12));
  ReadmeMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ReadmeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ReadmeMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The memo is editable, so Tab would otherwise be typed into it and the keyboard could not move
  // on along the chain made in setTabOrder.
  ReadmeMemo->setTabChangesFocus(true);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, ReadmeSheet, {});
  page->addWidget(Panel4);
  page->addWidget(ReadmeMemo, 1);
}

void TMainForm::createSelectDevicesSheet() {
  SelectDevicesSheet = addPage(tr("Select Devices"));
  Label1 =
      label(tr("The following Vandrel Hardware is available:"), m_scale.font(kTahoma, 13, true));
  Panel1 = headerPanel(Label1);
  ListView = new DeviceListWidget;
  ListView->setMinimumHeight(m_scale(233));
  // The columns and pictures grow with the font, as the captions in them do.
  const int columnWidths[] = {250, 50, 100, 100};
  for (int column = 0; column < 4; ++column)
    ListView->setColumnWidth(column, m_scale(columnWidths[column]));
  ListView->setIconSize(m_scale(16, 16));
  const QSize buttonSize = m_scale(75, 25);
  // The three buttons have no captions yet; createActions gives each the text of its action.
  RefreshBtn = new FittedButton(QString(), buttonSize);
  SelectAllBtn = new FittedButton(QString(), buttonSize);
  SelectNoneBtn = new FittedButton(QString(), buttonSize);
  Label2 = label(tr("Select the device(s) you want to update, and click the Next button."), font());

  QBoxLayout* buttons = boxLayout(QBoxLayout::LeftToRight, nullptr,
                                  {m_scale(12), m_scale(14), m_scale(8), m_scale(56)}, m_scale(19));
  buttons->addWidget(RefreshBtn, 0, Qt::AlignTop);
  buttons->addWidget(SelectAllBtn, 0, Qt::AlignTop);
  buttons->addWidget(SelectNoneBtn, 0, Qt::AlignTop);
  // This comes on top of the layout's own spacing: 19 + 3 = 22 pixels before the hint at a scale
  // of one. Subtracting two scaled values, rather than scaling 3, makes the sum exactly
  // m_scale(22) at other scales too.
  buttons->addSpacing(m_scale(22) - m_scale(19));
  buttons->addLayout(loweredBy(m_scale(5), Label2));
  buttons->addStretch(1);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, SelectDevicesSheet, {});
  page->addWidget(Panel1);
  page->addWidget(ListView, 1);
  page->addLayout(buttons);
}

void TMainForm::createReleaseNotesSheet() {
  ReleaseNotesSheet = addPage(tr("ReleaseNotes"));
  Label4 = label(tr("Release Notes"), m_scale.font(kTahoma, 13, true));
  Label6 = label(tr("Click a button to view firmware release notes."), m_scale.font(kTahoma, 13));
  // The release-notes buttons are placed below the labels by their own rebuild.
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, ReleaseNotesSheet,
                               {m_scale(8), m_scale(8), m_scale(8), m_scale(8)}, 0);
  page->addWidget(Label4, 0, Qt::AlignLeft);
  // Puts Label6 32 pixels below the top of the page whatever the height of Label4: with a label 16
  // high, 8 of margin + 16 + 8 of spacing = 32.
  page->addSpacing(m_scale(32) - m_scale(8) - Label4->sizeHint().height());
  page->addWidget(Label6, 0, Qt::AlignLeft);
  page->addStretch(1);
}

void TMainForm::createUpdateSheet() {
  UpdateSheet = addPage(tr("Update Firmware"));
  ProgramBtn = new FittedButton(tr("&Start Upgrade"), m_scale(80, 30));
  Label3 = label(tr("Status:"), font());
  StatusText = new QLabel;
  StatusText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusText->setFont(m_scale.font(kTahoma, 13, true));
  // Of a fixed width: it does not size itself to its text.
  StatusText->setFixedWidth(m_scale(350));
  // Measured after the font is set, so that a tall font raises the height above 20 scaled pixels
  // instead of being cut off.
  StatusText->setMinimumHeight(std::max(m_scale(20), StatusText->sizeHint().height()));
  ProgressBar = new QProgressBar;
  // The range is 0 to 1 and not 0 to 0, which QProgressBar would show as a moving busy indicator
  // before any run has started.
  ProgressBar->setRange(0, 1);
  ProgressBar->setValue(0);
  ProgressBar->setFixedWidth(m_scale(498));
  // The bar has its text drawn inside it, so its height follows the font where needed: a font 18
  // high gives 22 pixels instead of 20 at a scale of one.
  ProgressBar->setFixedHeight(std::max(m_scale(20), ProgressBar->fontMetrics().height() + 4));
  Memo1 = new QPlainTextEdit;
  Memo1->setFont(m_scale.font(kCourierNew, 11));
  colourLog();
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
  Memo1->setMinimumHeight(m_scale(237));

  QBoxLayout* status = boxLayout(QBoxLayout::LeftToRight, nullptr, {}, 0);
  status->addWidget(ProgramBtn, 0, Qt::AlignTop);
  status->addSpacing(m_scale(24));
  status->addLayout(loweredBy(m_scale(8), Label3));
  // Label3 starts at 124, that is 20 of margin + 80 of button + 24 of spacing, and StatusText is
  // to start at 168. A label 34 wide therefore leaves 168 - 124 - 34 = 10 pixels between them.
  status->addSpacing(m_scale(168) - m_scale(124) - Label3->sizeHint().width());
  status->addLayout(loweredBy(m_scale(6), StatusText));
  status->addStretch(1);
  QBoxLayout* top = boxLayout(QBoxLayout::TopToBottom, nullptr,
                              {m_scale(20), m_scale(28), m_scale(8), m_scale(8)}, 0);
  top->addLayout(status);
  // Places the progress bar 85 pixels from the top of the page: the row starts at 28, so a button
  // 30 high leaves 85 - 28 - 30 = 27.
  top->addSpacing(m_scale(85) - m_scale(28) - ProgramBtn->sizeHint().height());
  top->addWidget(ProgressBar, 0, Qt::AlignLeft);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, UpdateSheet, {});
  page->addLayout(top);
  page->addStretch(1);
  page->addWidget(Memo1);
}

// The text colour is derived from the window's Base colour, so it has to be worked out again
// whenever the palette changes. Setting the memo's palette notifies the memo and not this form, so
// changeEvent is not entered again by it.
void TMainForm::colourLog() {
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Text, logTextColour(palette().color(QPalette::Base)));
  Memo1->setPalette(pal);
}

void TMainForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The test of Memo1 keeps colourLog from running before createUpdateSheet has made the memo.
  if (event->type() == QEvent::PaletteChange && Memo1) colourLog();
}

void TMainForm::createBottomBar() {
  Panel2 = new QFrame;
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setLineWidth(1);
  Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const QSize buttonSize = m_scale(80, 25);
  BackBtn = new FittedButton(tr("<< &Back"), buttonSize);
  NextBtn = new FittedButton(tr("&Next >>"), buttonSize);
  CloseBtn = new FittedButton(tr("Close"), buttonSize);
  // Inside the one-pixel bevel: Back at 488, Next at 584, Close at 704, all 16 from the top.
  QBoxLayout* bar = boxLayout(QBoxLayout::LeftToRight, Panel2,
                              {m_scale(15), m_scale(15), m_scale(15), m_scale(14)}, 0);
  // The stretch pushes the buttons to the right, so their places count from the right edge. In a
  // window 800 wide: 800 - 16 - 80 = 704 for Close, 704 - 40 - 80 = 584 for Next and 584 - 16 - 80
  // = 488 for Back. A button that grows moves those to its left.
  bar->addStretch(1);
  bar->addWidget(BackBtn);
  bar->addSpacing(m_scale(16));
  bar->addWidget(NextBtn);
  bar->addSpacing(m_scale(40));
  bar->addWidget(CloseBtn);
  // This window is no QDialog, so the default mark does not by itself make Enter press the button;
  // keyPressEvent looks for the mark.
  NextBtn->setDefault(true);
  connect(NextBtn, &QPushButton::clicked, this, &TMainForm::NextBtnClick);
  connect(BackBtn, &QPushButton::clicked, this, &TMainForm::BackBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TMainForm::CloseBtnClick);
  // ProgramBtn belongs to the update page but is connected here, so createUpdateSheet has to run
  // before this method.
  connect(ProgramBtn, &QPushButton::clicked, this, &TMainForm::ProgramBtnClick);
}

void TMainForm::createActions() {
  ActionList1 = new QActionGroup(this);
  ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  // Ties a button and a shortcut to one action: a click triggers the action, and only the action
  // calls the handler, so both ways run the same code once. An empty key sequence gives an action
  // without a shortcut.
  auto action = [this](const QString& caption, const QKeySequence& shortcut, QPushButton* button,
                       void (TMainForm::*handler)()) {
    auto* result = new QAction(caption, ActionList1);
    result->setShortcut(shortcut);
    result->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action belongs to a widget; membership in ActionList1 is
    // not enough.
    addAction(result);
    connect(result, &QAction::triggered, this, handler);
    button->setText(caption);
    connect(button, &QPushButton::clicked, result, &QAction::trigger);
    return result;
  };
  RefreshAction =
      action(tr("&Refresh"), QKeySequence(Qt::Key_F5), RefreshBtn, &TMainForm::RefreshBtnClick);
  SelectAllAction = action(tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), SelectAllBtn,
                           &TMainForm::SelectAllBtnClick);
  SelectNoneAction =
      action(tr("Select N&one"), QKeySequence(), SelectNoneBtn, &TMainForm::SelectNoneBtnClick);

  PopupMenu1 = new QMenu(this);
  FlashLEDs1 = PopupMenu1->addAction(tr("Flash LEDs"));
  connect(FlashLEDs1, &QAction::triggered, this, &TMainForm::FlashLEDs1Click);
  UpdateHistoryAction = PopupMenu1->addAction(tr("Update &History..."));
  connect(UpdateHistoryAction, &QAction::triggered, this, &TMainForm::UpdateHistoryClick);
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Comes before the menu opens, so that "Flash LEDs" is enabled or disabled for the present
    // selection. The position is in viewport coordinates, as for any scroll area, hence the
    // mapping through the viewport.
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
  // Each call puts the second widget right behind the first, so the pairs are linked from the
  // front of the chain. The QWidget:: prefix is needed because this class's own setTabOrder hides
  // the static one.
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// The designed size, or larger where the controls need it, but never larger than the screen's
// work area (a large font or a high scale factor on a small screen).
void TMainForm::fitToScreen() {
  // Wrapping may still be on from an earlier call, and a wrapped hint reports a smaller minimum
  // width. It is switched off so that `needed` is measured with the hint on one line.
  Label2->setWordWrap(false);
  const QSize needed = m_scale(800, 433).expandedTo(layout()->minimumSize());
  QSize size = needed;
  if (QScreen* screen = this->screen())
    size = size.boundedTo(screen->availableGeometry().size() -
                          (frameGeometry().size() - this->size()));
  // On a narrow screen the hint beside the list's buttons wraps rather than being cut off.
  Label2->setWordWrap(size.width() < needed.width());
  setFixedSize(size);
}

void TMainForm::placeInWorkArea() {
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // move places the corner of the frame, not of the contents, so it is the frame's rectangle
    // that is centred.
    move(frame.topLeft());
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  // Show events come again, for instance when a hidden window is shown once more. Without this
  // flag FormShow would then reset Finished and go back to the first page, and the window would
  // jump to the centre.
  if (!m_shown) {
    m_shown = true;
    fitToScreen();
    placeInWorkArea();
    FormShow();
    PageControl->setFocus();
  }
  QWidget::showEvent(event);
}

bool TMainForm::isMemo(QObject* object) const { return object == ReadmeMemo || object == Memo1; }

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // Key presses arrive here only when the focused widget has not accepted them itself.
  const bool inMemo = isMemo(focusWidget());
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (inMemo) break;
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        // A focused button settles the matter even when disabled: Enter then does nothing, rather
        // than pressing the default button in its place.
        if (focused->isEnabled()) focused->click();
        return;
      }
      // The default button: Next, or Close once a run has succeeded and hidden Next.
      for (QPushButton* candidate : {NextBtn, CloseBtn}) {
        // The hidden Next keeps its default mark, so visibility decides as well. While Next is
        // showing but disabled, the search still ends with it and Enter does not fall through to
        // Close.
        if (candidate->isDefault() && candidate->isVisible()) {
          if (candidate->isEnabled()) candidate->click();
          return;
        }
      }
      return;
    }
    case Qt::Key_Escape:
      // Escape in a memo is swallowed, so it does not close the wizard from there.
      if (inMemo) return;
      // While Close is disabled through setCloseEnabled, Escape has no effect either.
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
    // An editor claims Ctrl+A by accepting this event. Returning true keeps the event from the
    // memo, and ignore() leaves the key unclaimed, so Qt goes on to trigger SelectAllAction; both
    // are needed.
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::FormShow() {
  ReleaseNotesList.clear();
  // Both flags get their starting values before the list is read and the first page is shown,
  // since the helpers doing that work were handed them.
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
  // exec returns only when the dialog is closed, so the dialog can live on the stack.
  dialog.exec();
}
void TMainForm::FlashSelectedLeds() { m_leds->FlashSelectedLeds(); }
void TMainForm::UpdateDeviceList() { m_deviceList->UpdateDeviceList(); }
void TMainForm::ProgramBtnClick() { m_run->ProgramBtnClick(); }
int32_t TMainForm::ProgramNonblocking(TProgramThread* thread) {
  // The leading :: selects the free function; without it the name would be looked up in this class
  // and find this method.
  return ::ProgramNonblocking(*thread, *this);
}

void TMainForm::UpdateReleaseNotesButtons() {
  rebuildReleaseNotesButtons(*ListView, m_services.flash, ReleaseNotesList, *m_releaseNotesButtons);
}

// The message's content is not examined: each one that arrives reads the device list again, just
// as Refresh does.
void TMainForm::WMDeviceChange(DeviceChangeMessage& message) {
  UpdateDeviceList();
  message.result = 1;
}

int TMainForm::pageCount() const { return PageControl->count(); }
int TMainForm::activePageIndex() const { return PageControl->currentIndex(); }
void TMainForm::setActivePageIndex(int index) { PageControl->setCurrentIndex(index); }
void TMainForm::hidePageTab(int) {}  // the stacked pages have no tabs to hide
// Compares the page itself and not its index, so it stays right if the pages are reordered.
bool TMainForm::isUpdateSheetActive() const { return PageControl->currentWidget() == UpdateSheet; }
void TMainForm::setNextEnabled(bool enabled) { NextBtn->setEnabled(enabled); }
void TMainForm::setBackEnabled(bool enabled) { BackBtn->setEnabled(enabled); }
void TMainForm::setProgramEnabled(bool enabled) { ProgramBtn->setEnabled(enabled); }
void TMainForm::setStatusText(const QString& text) {
  StatusText->setText(text);
  // Sent after setText, so that a tool that queries the label in response reads the new text.
  QAccessibleValueChangeEvent changed(StatusText, text);
  QAccessible::updateAccessibility(&changed);
}
int TMainForm::selectedDeviceCount() const { return ListView->selectedCount(); }
void TMainForm::clearReadme() { ReadmeMemo->clear(); }
void TMainForm::appendReadmeText(const QString& text) {
  // A cursor of its own leaves the user's cursor and selection alone. insertText adds no line
  // break, so pieces join up: "ab" and then "cd" gives "abcd", where appendPlainText would start a
  // new paragraph for each.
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
  // Close has to be enabled and visible before setFocus, as a disabled widget does not take the
  // focus. Next is not stripped of its default mark here; keyPressEvent skips it only once
  // hideBackAndNext has hidden it.
  CloseBtn->setEnabled(true);
  CloseBtn->show();
  CloseBtn->setFocus();
}
void TMainForm::processPendingMessages() { processPendingMessagesOnce(); }
void TMainForm::setProgress(int finished, int selected) {
  // `selected` must be above zero, since a range of 0 to 0 turns the bar into a busy indicator.
  // With 2 of 5 finished the bar stands at 40%.
  ProgressBar->setRange(0, selected);
  ProgressBar->setValue(finished);
}
void TMainForm::setProgressText(const QString& text) {
  // An empty text brings back the percentage. QProgressBar replaces %p, %v and %m in other texts
  // as well, so these cannot be shown literally.
  ProgressBar->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
}
void TMainForm::setDoNotUpdateList(bool on) {
  // Only the change from on to off counts as the end of a run; switching off twice is announced
  // once. The result has to be in StatusText before this call, because the alert refers to that
  // label.
  const bool runEnded = DoNotUpdateList && !on;
  DoNotUpdateList = on;
  if (runEnded) {
    // The status line now holds the run's result: assistive tools read it out at once.
    QAccessibleEvent result(StatusText, QAccessible::Alert);
    QAccessible::updateAccessibility(&result);
  }
}
void TMainForm::setFinished() { Finished = true; }
