// The interface-driver library as the program sees it: one method per C function, so that tests
// can put a recording fake in place of the linked library.
#pragma once

#include <cstdint>

class DriverLibrary {
 public:
  virtual ~DriverLibrary() = default;
  virtual int32_t qelInitializeLibrary() = 0;
  virtual int32_t qelUnloadLibrary() = 0;
  virtual int32_t qelGetNumberOfChannels(int32_t* count) = 0;
  virtual int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size) = 0;
  virtual int32_t qelOpenChannel(int32_t channel, int32_t flags) = 0;
  virtual int32_t vdFlashLeds(int32_t handle, int32_t action, int32_t timeMs) = 0;
};

// Forwards to the linked libqeldrv32.
class LinkedDriverLibrary : public DriverLibrary {
 public:
  int32_t qelInitializeLibrary() override;
  int32_t qelUnloadLibrary() override;
  int32_t qelGetNumberOfChannels(int32_t* count) override;
  int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size) override;
  int32_t qelOpenChannel(int32_t channel, int32_t flags) override;
  int32_t vdFlashLeds(int32_t handle, int32_t action, int32_t timeMs) override;
};
