// The device selection page's controls, layout, context menu and its reactions to them.
#include "app/DeviceSelectionPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "app/DesignScale.h"
#include "app/FittedButton.h"
#include "app/PageLayout.h"
#include "devices/DeviceListTree.h"
#include "devices/LedIdentification.h"
#include "programming/UpdateCore.h"

using namespace Qt::StringLiterals;

namespace {}  // namespace

// Lists the devices of the core's model and turns buttons, shortcuts and a context menu into calls
// on the core and the LED helper. A button click triggers the button's window action and the
// action runs the handler, so a shortcut and a click take the same path. The selection lives in
// the device model; the page keeps no copy. Added or removed rows come back through showWhyEmpty,
// which shows or hides the text laid over the list. The core is held by reference and must outlive
// the page.
DeviceSelectionPage::DeviceSelectionPage(UpdateCore& core, DriverLibrary& driver,
                                         ScreenCursor& cursor, const QStringList& libraries,
                                         QWidget* parent)
    : WizardPage(parent),
      m_core(core),
      m_leds(std::make_unique<LedIdentification>(driver, core.devices, cursor)) {
  const DesignScale scale;
  setWindowTitle(tr("Select Devices"));
  m_title =
      label(tr("The following Vandrel Hardware is available:"), scale.font(kTahoma, 13, true));
  m_header = headerPanel(m_title, scale(41), scale(8));
  m_deviceList = new DeviceListTree(core.devices);
  m_deviceList->setMinimumHeight(scale(233));
  // The columns and pictures grow with the font, as the captions in them do.
  const int columnWidths[] = {250, 50, 100, 100};
  // The bound matches the four widths above. At a 12-point font the factor is 12 / 9, so 250
  // becomes 333 and 50 becomes 67.
  for (int column = 0; column < 4; ++column)
    m_deviceList->setColumnWidth(column, scale(columnWidths[column]));
  m_deviceList->setIconSize(scale(16, 16));
  // The captions come from the actions.
  const QSize buttonSize = scale(75, 25);
  m_refreshButton = new FittedButton(QString(), buttonSize);
  m_selectAllButton = new FittedButton(QString(), buttonSize);
  m_selectNoneButton = new FittedButton(QString(), buttonSize);
  m_hint = label(tr("Select the device(s) you want to update, and click the Next button."),
                 scale.font(kTahoma, 11));

  QBoxLayout* buttons = boxLayout(QBoxLayout::LeftToRight, nullptr,
                                  {scale(12), scale(14), scale(8), scale(56)}, scale(19));
  buttons->addWidget(m_refreshButton, 0, Qt::AlignTop);
  buttons->addWidget(m_selectAllButton, 0, Qt::AlignTop);
  buttons->addWidget(m_selectNoneButton, 0, Qt::AlignTop);
  // Tops up the scale(19) handed to boxLayout to a gap of scale(22). Both are rounded before the
  // subtraction: at 13 points this is 32 - 27 = 5, whereas scale(3) would give 4 and miss the
  // total by a pixel.
  buttons->addSpacing(scale(22) - scale(19));
  buttons->addLayout(loweredBy(scale(5), m_hint));
  buttons->addStretch(1);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addWidget(m_header);
  page->addWidget(m_deviceList, 1);
  page->addLayout(buttons);

  // The texts this page took over from the window keep their translations under its context.
  addWindowAction(QCoreApplication::translate("WizardWindow", "&Refresh"), QKeySequence(Qt::Key_F5),
                  m_refreshButton, &DeviceSelectionPage::RefreshBtnClick);
  addWindowAction(QCoreApplication::translate("WizardWindow", "Select &All"),
                  QKeySequence(Qt::CTRL | Qt::Key_A), m_selectAllButton,
                  &DeviceSelectionPage::SelectAllBtnClick);
  addWindowAction(QCoreApplication::translate("WizardWindow", "Select N&one"), QKeySequence(),
                  m_selectNoneButton, &DeviceSelectionPage::SelectNoneBtnClick);
  connect(m_deviceList, &DeviceListTree::listDoubleClicked, this,
          &DeviceSelectionPage::nextRequested);

  m_contextMenu = new QMenu(this);
  m_flashLedsAction = m_contextMenu->addAction(tr("Flash LEDs"));
  m_historyAction = m_contextMenu->addAction(tr("Update &History..."));
  m_deviceList->setContextMenuPolicy(Qt::CustomContextMenu);
  // The selection may have changed since the last time, so the LED entry is enabled or disabled
  // just before the menu opens. For a scroll area the position arrives in viewport coordinates,
  // hence the mapping through the viewport rather than the list.
  connect(m_deviceList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    m_flashLedsAction->setEnabled(flashLedsEnabled(m_core.devices));
    m_contextMenu->popup(m_deviceList->viewport()->mapToGlobal(at));
  });
  connect(m_flashLedsAction, &QAction::triggered, this, [this] { m_leds->FlashSelectedLeds(); });
  connect(m_historyAction, &QAction::triggered, this, &DeviceSelectionPage::historyRequested);

  // Why the list is empty, inside the list where the rows would be. Clicks go through to the
  // list, whose double click goes on as Next does.
  m_emptyText = tr("No device found.");
  // With libraries "a" and "b" the text becomes "No device found. Libraries loaded: a, b."; with
  // none the second sentence is left out.
  if (!libraries.isEmpty())
    m_emptyText += u' ' + tr("Libraries loaded: %1.").arg(libraries.join(QStringLiteral(", ")));
  m_emptyHint = new QLabel(m_emptyText);
  m_emptyHint->setTextFormat(Qt::PlainText);
  m_emptyHint->setWordWrap(true);
  // Ignoring the width hint lets a long text wrap to the list's width instead of asking for more.
  m_emptyHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* viewportLayout = new QVBoxLayout(m_deviceList->viewport());
  viewportLayout->setSizeConstraint(QLayout::SetNoConstraint);  // the list decides its size
  viewportLayout->setContentsMargins(scale(8), scale(8), scale(8), scale(8));
  viewportLayout->addWidget(m_emptyHint);
  viewportLayout->addStretch(1);
  // These two signals share one signature and fit in one list; modelReset carries no row arguments
  // and needs its own connect. All three are emitted after the change, so rowCount is already up
  // to date.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(&core.devices, signal, this, &DeviceSelectionPage::showWhyEmpty);
  connect(&core.devices, &QAbstractItemModel::modelReset, this, &DeviceSelectionPage::showWhyEmpty);
  showWhyEmpty();

  m_header->setObjectName(u"header"_s);
  m_title->setObjectName(u"titleLabel"_s);
  m_deviceList->setObjectName(u"deviceList"_s);
  m_emptyHint->setObjectName(u"emptyListHint"_s);
  m_refreshButton->setObjectName(u"refreshButton"_s);
  m_selectAllButton->setObjectName(u"selectAllButton"_s);
  m_selectNoneButton->setObjectName(u"selectNoneButton"_s);
  m_hint->setObjectName(u"hintLabel"_s);
  m_contextMenu->setObjectName(u"contextMenu"_s);
  m_flashLedsAction->setObjectName(u"flashLedsAction"_s);
  m_historyAction->setObjectName(u"historyAction"_s);
  describeForAssistiveTools();
}

// Defined here because the unique_ptr needs the complete LedIdentification to delete it, and the
// header only declares that class.
DeviceSelectionPage::~DeviceSelectionPage() = default;

QAction* DeviceSelectionPage::addWindowAction(const QString& caption, const QKeySequence& shortcut,
                                              QPushButton* button,
                                              void (DeviceSelectionPage::*handler)()) {
  auto* action = new QAction(caption, this);
  // An empty sequence, as for Select None, leaves the action without a shortcut.
  action->setShortcut(shortcut);
  // Acts in the active window wherever the focus is, once the action has been added to a widget
  // there; the page leaves that to whoever calls windowActions.
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, handler);
  button->setText(caption);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  m_windowActions.append(action);
  return action;
}

QList<QAction*> DeviceSelectionPage::windowActions() const { return m_windowActions; }

// The shortcuts are spelled out in these texts, so a change of key in the constructor has to be
// repeated here.
void DeviceSelectionPage::describeForAssistiveTools() {
  setAccessibleName(QCoreApplication::translate("WizardWindow", "Select Devices"));
  m_deviceList->setAccessibleName(
      QCoreApplication::translate("WizardWindow", "Available Vandrel hardware"));
  m_deviceList->setAccessibleDescription(QCoreApplication::translate(
      "WizardWindow",
      "Select the devices to update; the context menu flashes the LEDs of "
      "the selected devices"));
  m_refreshButton->setAccessibleDescription(
      QCoreApplication::translate("WizardWindow", "Reads the attached devices again (F5)"));
  m_selectAllButton->setAccessibleDescription(
      QCoreApplication::translate("WizardWindow", "Selects every device in the list (Ctrl+A)"));
  m_selectNoneButton->setAccessibleDescription(
      QCoreApplication::translate("WizardWindow", "Clears the selection of devices"));
}

void DeviceSelectionPage::RefreshBtnClick() { m_core.deviceList.UpdateDeviceList(); }

// While a run goes on, the devices it programs were fixed at Start: nothing changes the
// selection under it.
void DeviceSelectionPage::SelectAllBtnClick() {
  // setRunning disables the buttons but not the actions, so Ctrl+A can still arrive here during a
  // run.
  if (!m_core.engine.isRunning()) m_core.devices.setAllSelected(true);
}
void DeviceSelectionPage::SelectNoneBtnClick() {
  if (!m_core.engine.isRunning()) m_core.devices.setAllSelected(false);
}

void DeviceSelectionPage::setRunning(bool running) {
  for (QPushButton* button : {m_refreshButton, m_selectAllButton, m_selectNoneButton})
    button->setEnabled(!running);
}

void DeviceSelectionPage::showWhyEmpty() {
  m_emptyHint->setVisible(m_core.devices.rowCount() == 0);
}

WizardPage::Yielding DeviceSelectionPage::yielding() const {
  return {{m_deviceList}, {}, {m_hint}};
}

// The list comes first, then the buttons from left to right as they are laid out.
QList<QWidget*> DeviceSelectionPage::tabChain() const {
  return {m_deviceList, m_refreshButton, m_selectAllButton, m_selectNoneButton};
}
