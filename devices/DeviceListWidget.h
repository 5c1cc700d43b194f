// The device list as a report view: one row per device with picture, index, serial and firmware;
// several rows selectable. The channel number and the driver name travel hidden in each row.
#pragma once

#include <QList>
#include <QTreeWidget>

#include "devices/DeviceListView.h"

class DeviceListWidget : public QTreeWidget, public DeviceListView {
  Q_OBJECT

 public:
  explicit DeviceListWidget(QWidget* parent = nullptr);

  // Pictures by image index; rows whose index has no picture show none.
  void setDeviceImages(const QList<QIcon>& images);

  int rowCount() const override;
  DeviceRow row(int i) const override;
  bool isSelected(int i) const override;
  void setSelected(int i, bool selected) override;
  void setAllSelected(bool selected) override;
  int selectedCount() const override;
  void removeAllRows() override;
  void appendRow(const DeviceRow& row) override;
  void beginUpdate() override;
  void endUpdate() override;

 signals:
  // A double click anywhere in the list, on a row or on the empty area below the rows.
  void listDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QList<QIcon> m_images;
  int m_updateDepth = 0;
};
