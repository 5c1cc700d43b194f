// The device list as a report view of the device model: picture, index, serial and firmware;
// several rows selectable. The selection is the model's, so what the view selects a run reads.
#pragma once

#include <QList>
#include <QTreeView>

class DeviceModel;

class DeviceListTree : public QTreeView {
  Q_OBJECT

 public:
  explicit DeviceListTree(DeviceModel& devices, QWidget* parent = nullptr);

  DeviceModel& devices() const { return m_devices; }
  // The rectangle of a row, in viewport coordinates.
  QRect rowRect(int row) const;

 signals:
  // A double click anywhere in the list, on a row or on the empty area below the rows.
  void listDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Pictures;
  void followPalette();

  DeviceModel& m_devices;
  Pictures* m_pictures;
};
