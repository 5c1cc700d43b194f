// LED identification: open each selected device's channel and alternate its two LED states.
#include "devices/LedIdentification.h"

#include <chrono>
#include <thread>
#include <utility>

#include "devices/BusyScope.h"

namespace {

constexpr int32_t kOpenFlags = 0;
constexpr int kBlinkCycles = 5;
constexpr int32_t kLedActionFirst = 0;
constexpr int32_t kLedActionSecond = 1;
constexpr int32_t kLedTimeMs = 300;
constexpr int kPauseMs = 300;

void sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

bool flashLedsEnabled(const DeviceRows& list) { return list.selectedCount() > 0; }

LedIdentification::LedIdentification(DriverLibrary& library, const DeviceRows& list,
                                     ScreenCursor& cursor, Pause pause)
    : m_library(library),
      m_list(list),
      m_cursor(cursor),
      m_pause(pause ? std::move(pause) : Pause(sleepFor)) {}

void LedIdentification::FlashSelectedLeds() {
  BusyScope hourglass(m_cursor);
  m_library.qelInitializeLibrary();
  const int rows = m_list.rowCount();
  for (int i = 0; i < rows; ++i) {
    if (!m_list.isSelected(i)) continue;
    // The open result is not checked: a device unplugged since the list was built simply does
    // not blink, and the user sees its time pass.
    const int32_t handle = m_library.qelOpenChannel(m_list.row(i).channel, kOpenFlags);
    for (int cycle = 0; cycle < kBlinkCycles; ++cycle) {
      m_library.vdFlashLeds(handle, kLedActionFirst, kLedTimeMs);
      m_pause(kPauseMs);
      m_library.vdFlashLeds(handle, kLedActionSecond, kLedTimeMs);
      m_pause(kPauseMs);
    }
  }
}
