// Blinks the LEDs of the selected devices one after another, so that the user can tell which
// physical unit a row of the device list stands for.
#pragma once

#include <functional>

#include "devices/DeviceRows.h"
#include "devices/DriverLibrary.h"
#include "platform/ScreenCursor.h"

// Whether the "Flash LEDs" menu item is offered: only when at least one row is selected.
bool flashLedsEnabled(const DeviceRows& list);

class LedIdentification {
 public:
  // Waits the given number of milliseconds on the calling thread.
  using Pause = std::function<void(int ms)>;

  // `pause` defaults to a real sleep of the calling thread.
  LedIdentification(DriverLibrary& library, const DeviceRows& list, ScreenCursor& cursor,
                    Pause pause = {});

  // Five blink cycles per selected row, in list order, on the calling thread, which stays busy
  // for at least three seconds per device. Opened channels stay open: the library offers no
  // way to close them.
  void FlashSelectedLeds();

 private:
  DriverLibrary& m_library;
  const DeviceRows& m_list;
  ScreenCursor& m_cursor;
  Pause m_pause;
};
