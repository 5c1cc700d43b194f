// The wizard's second page: the attached devices to choose from, with Refresh, Select All and
// Select None, and a context menu that flashes the LEDs of the selected devices.
#pragma once

#include <QWidget>

class DeviceListWidget;
class DeviceModel;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

class DeviceSelectionPage : public QWidget {
  Q_OBJECT

 public:
  explicit DeviceSelectionPage(DeviceModel& devices, QWidget* parent = nullptr);

  QFrame* header = nullptr;
  QLabel* titleLabel = nullptr;
  DeviceListWidget* deviceList = nullptr;
  QPushButton* refreshButton = nullptr;
  QPushButton* selectAllButton = nullptr;
  QPushButton* selectNoneButton = nullptr;
  QLabel* hintLabel = nullptr;
  QMenu* contextMenu = nullptr;
  QAction* flashLedsAction = nullptr;
  QAction* historyAction = nullptr;

 signals:
  // The context menu is about to open.
  void contextMenuOpening();
};
