/* C interface of the maker's interface-driver library (libqeldrv32.so): enumeration of the
 * attached interface channels, their identity items, and LED control. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t qelInitializeLibrary(void);
int32_t qelUnloadLibrary(void);
int32_t qelGetNumberOfChannels(int32_t* count);
int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size);
int32_t qelOpenChannel(int32_t channel, int32_t flags); /* returns the handle */
int32_t vdFlashLeds(int32_t handle, int32_t action, int32_t time_ms);

#ifdef __cplusplus
}
#endif
