// Select All and Select None on the device list: every row, from the first to the last.
#pragma once

#include "devices/DeviceListView.h"

inline void setAllRowsSelected(DeviceListView& list, bool selected) {
  const int rows = list.rowCount();
  for (int i = 0; i < rows; ++i)
    if (list.isSelected(i) != selected) list.setSelected(i, selected);
}
