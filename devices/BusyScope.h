// The hourglass for the length of a scope and, where a list is given, the list's update bracket
// around it; both are restored on every way out, an exception included.
#pragma once

#include "devices/DeviceRows.h"
#include "platform/ScreenCursor.h"

class BusyScope {
 public:
  explicit BusyScope(ScreenCursor& cursor, DeviceRows* list = nullptr)
      : m_cursor(cursor), m_list(list) {
    m_cursor.showHourglass();
    if (m_list) m_list->beginUpdate();
  }
  ~BusyScope() {
    m_cursor.showDefault();
    if (m_list) m_list->endUpdate();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  ScreenCursor& m_cursor;
  DeviceRows* m_list;
};
