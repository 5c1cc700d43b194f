// The device selection page's controls, layout and context menu.
#include "app/DeviceSelectionPage.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>

#include "app/DesignScale.h"
#include "app/FittedButton.h"
#include "app/PageLayout.h"
#include "devices/DeviceListWidget.h"

DeviceSelectionPage::DeviceSelectionPage(DeviceModel& devices, QWidget* parent) : QWidget(parent) {
  const DesignScale scale;
  setWindowTitle(tr("Select Devices"));
  titleLabel =
      label(tr("The following Vandrel Hardware is available:"), scale.font(kTahoma, 13, true));
  header = headerPanel(titleLabel, scale(41), scale(8));
  deviceList = new DeviceListWidget(devices);
  deviceList->setMinimumHeight(scale(233));
  // The columns and pictures grow with the font, as the captions in them do.
  const int columnWidths[] = {250, 50, 100, 100};
  for (int column = 0; column < 4; ++column)
    deviceList->setColumnWidth(column, scale(columnWidths[column]));
  deviceList->setIconSize(scale(16, 16));
  // The captions come from the window's actions.
  const QSize buttonSize = scale(75, 25);
  refreshButton = new FittedButton(QString(), buttonSize);
  selectAllButton = new FittedButton(QString(), buttonSize);
  selectNoneButton = new FittedButton(QString(), buttonSize);
  hintLabel = label(tr("Select the device(s) you want to update, and click the Next button."),
                    scale.font(kTahoma, 11));

  QBoxLayout* buttons = boxLayout(QBoxLayout::LeftToRight, nullptr,
                                  {scale(12), scale(14), scale(8), scale(56)}, scale(19));
  buttons->addWidget(refreshButton, 0, Qt::AlignTop);
  buttons->addWidget(selectAllButton, 0, Qt::AlignTop);
  buttons->addWidget(selectNoneButton, 0, Qt::AlignTop);
  buttons->addSpacing(scale(22) - scale(19));
  buttons->addLayout(loweredBy(scale(5), hintLabel));
  buttons->addStretch(1);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addWidget(header);
  page->addWidget(deviceList, 1);
  page->addLayout(buttons);

  contextMenu = new QMenu(this);
  flashLedsAction = contextMenu->addAction(tr("Flash LEDs"));
  historyAction = contextMenu->addAction(tr("Update &History..."));
  deviceList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(deviceList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    emit contextMenuOpening();
    contextMenu->popup(deviceList->viewport()->mapToGlobal(at));
  });
}
