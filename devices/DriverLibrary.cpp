// Production binding of the interface-driver library.
#include "devices/DriverLibrary.h"

#include "devices/qeldrv32.h"

int32_t LinkedDriverLibrary::qelInitializeLibrary() { return ::qelInitializeLibrary(); }
int32_t LinkedDriverLibrary::qelUnloadLibrary() { return ::qelUnloadLibrary(); }
int32_t LinkedDriverLibrary::qelGetNumberOfChannels(int32_t* count) {
  return ::qelGetNumberOfChannels(count);
}
int32_t LinkedDriverLibrary::qelGetChannelData(int32_t channel, int32_t item, void* buffer,
                                               int32_t size) {
  return ::qelGetChannelData(channel, item, buffer, size);
}
int32_t LinkedDriverLibrary::qelOpenChannel(int32_t channel, int32_t flags) {
  return ::qelOpenChannel(channel, flags);
}
int32_t LinkedDriverLibrary::vdFlashLeds(int32_t handle, int32_t action, int32_t timeMs) {
  return ::vdFlashLeds(handle, action, timeMs);
}
