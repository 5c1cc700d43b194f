// The device list as the logic sees it: ordered rows, each selectable. The window's list widget
// is one implementation; tests use a plain fake.
#pragma once

#include "devices/DeviceRow.h"

class DeviceRows {
 public:
  virtual ~DeviceRows() = default;
  virtual int rowCount() const = 0;
  virtual DeviceRow row(int i) const = 0;
  virtual bool isSelected(int i) const = 0;
  virtual void setSelected(int i, bool selected) = 0;
  // Select All and Select None: every row, from the first to the last.
  virtual void setAllSelected(bool selected) = 0;
  virtual int selectedCount() const = 0;
  virtual void removeAllRows() = 0;
  virtual void appendRow(const DeviceRow& row) = 0;  // appended unselected
  // The update bracket: no repaint between begin and end.
  virtual void beginUpdate() = 0;
  virtual void endUpdate() = 0;
};
