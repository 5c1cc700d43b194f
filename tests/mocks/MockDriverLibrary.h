// Recording fake of the interface-driver library.
#pragma once

#include <gmock/gmock.h>

#include "devices/DriverLibrary.h"

// Lets a test set expectations on each driver call and script its answer. Without an action, gmock
// returns 0 and leaves output pointers unwritten, so a test that needs a count or data must supply
// them.
class MockDriverLibrary : public DriverLibrary {
 public:
  MOCK_METHOD(int32_t, qelInitializeLibrary, (), (override));
  MOCK_METHOD(int32_t, qelUnloadLibrary, (), (override));
  MOCK_METHOD(int32_t, qelGetNumberOfChannels, (int32_t * count), (override));
  MOCK_METHOD(int32_t, qelGetChannelData,
              (int32_t channel, int32_t item, void* buffer, int32_t size), (override));
  MOCK_METHOD(int32_t, qelOpenChannel, (int32_t channel, int32_t flags), (override));
  MOCK_METHOD(int32_t, vdFlashLeds, (int32_t handle, int32_t action, int32_t timeMs), (override));
};
