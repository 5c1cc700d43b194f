/* A second implementation of the interface-driver library, for the test that the program uses
 * whatever LD_LIBRARY_PATH puts first: it ends the process with a code of its own as soon as
 * the program first calls it. */
#include <stdlib.h>
#include <unistd.h>

#include "devices/qeldrv32.h"

static int32_t identify(void) {
  _exit(42);
  return 0;
}

int32_t qelInitializeLibrary(void) { return identify(); }
int32_t qelUnloadLibrary(void) { return identify(); }
int32_t qelGetNumberOfChannels(int32_t* count) {
  (void)count;
  return identify();
}
int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size) {
  (void)channel, (void)item, (void)buffer, (void)size;
  return identify();
}
int32_t qelOpenChannel(int32_t channel, int32_t flags) {
  (void)channel, (void)flags;
  return identify();
}
int32_t vdFlashLeds(int32_t handle, int32_t action, int32_t time_ms) {
  (void)handle, (void)action, (void)time_ms;
  return identify();
}
