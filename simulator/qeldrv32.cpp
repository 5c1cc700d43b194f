// Simulated interface-driver library: enumerates the channels of the plugged bench devices
// and answers their identity items.
#pragma GCC visibility push(default)
#include "devices/qeldrv32.h"
#pragma GCC visibility pop

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "simulator/core/Bench.h"
#include "simulator/core/Results.h"
#include "simulator/core/Trace.h"

namespace {

using namespace sim;

// Answers the driver calls from a snapshot of the bench. qelInitializeLibrary loads the bench and
// flattens its plugged devices into one list with an entry per channel; the other calls use
// positions in that list as channel numbers. The mutex guards the list and the initialised flag,
// while handles come from a separate atomic counter. Changes to the bench show up only after
// another initialisation.
enum Item : int32_t {
  kItemType = 4,
  kItemDeviceIndex = 5,
  kItemChannelNumber = 6,
  kItemSerial = 7,
  kItemFirmware = 9,
  kItemDeviceName = 26,
  kItemDriverName = 27,
};

// Holds its own copy of the device, because the loaded bench is gone once qelInitializeLibrary
// returns.
struct Channel {
  Device device;
  int32_t number;  // channel number on its device
};

std::mutex mutex;
bool initialised = false;
std::vector<Channel> channels;
// The highest handle given out so far. Neither initialising nor unloading resets it, so a handle
// number is not used twice while the library stays loaded.
std::atomic<int32_t> lastHandle{0};

// The buffer may be larger than the data; the bytes beyond it are left as they were, and the
// length copied is not reported.
int32_t copyOut(const void* data, size_t bytes, void* buffer, int32_t size) {
  if (size < 0 || static_cast<size_t>(size) < bytes) return kBadArgument;
  std::memcpy(buffer, data, bytes);
  return kOk;
}

int32_t copyInt(int32_t value, void* buffer, int32_t size) {
  return copyOut(&value, sizeof value, buffer, size);
}

}  // namespace

int32_t qelInitializeLibrary(void) {
  sim::traceCall("qelInitializeLibrary");
  // Loaded before the lock is taken, so other calls do not wait for the file.
  const BenchLoad load = loadBenchReported(benchPath());
  const std::lock_guard lock(mutex);
  // Cleared even when the load failed, so a failed initialisation leaves no channels from an
  // earlier one.
  channels.clear();
  initialised = load.ok;
  if (!load.ok) return kBadBench;
  // Plugged devices with 2 and 1 channels give list positions 0, 1, 2 with channel numbers 0, 1,
  // 0.
  for (const Device& device : load.bench->devices)
    if (device.plugged)
      for (int32_t number = 0; number < device.channels; ++number)
        channels.push_back({device, number});
  return kOk;
}

int32_t qelUnloadLibrary(void) {
  sim::traceCall("qelUnloadLibrary");
  const std::lock_guard lock(mutex);
  channels.clear();
  initialised = false;
  return kOk;
}

int32_t qelGetNumberOfChannels(int32_t* count) {
  sim::traceCall("qelGetNumberOfChannels");
  if (!count) return kBadArgument;
  const std::lock_guard lock(mutex);
  *count = static_cast<int32_t>(channels.size());
  // The count is written even without initialisation; it is 0 then, because the list is empty
  // whenever the flag is false.
  return initialised ? kOk : kNotInitialised;
}

int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size) {
  sim::traceCall("qelGetChannelData", channel, item, size);
  if (!buffer) return kBadArgument;
  const std::lock_guard lock(mutex);
  if (!initialised) return kNotInitialised;
  if (channel < 0 || static_cast<size_t>(channel) >= channels.size()) return kNotFound;
  const Channel& entry = channels[static_cast<size_t>(channel)];
  const Device& device = entry.device;
  switch (item) {
    case kItemType:
      return copyInt(device.type, buffer, size);
    case kItemDeviceIndex:
      return copyInt(device.index, buffer, size);
    case kItemChannelNumber:
      return copyInt(entry.number, buffer, size);
    case kItemSerial:
      return copyInt(device.serial, buffer, size);
    case kItemFirmware: {
      unsigned char bytes[8];
      // Each word is stored low byte first, whatever the host's byte order: 258 becomes the bytes
      // 2 and 1.
      for (size_t word = 0; word < 4; ++word) {
        bytes[2 * word] = static_cast<unsigned char>(device.firmware[word] & 0xFF);
        bytes[2 * word + 1] = static_cast<unsigned char>(device.firmware[word] >> 8);
      }
      return copyOut(bytes, sizeof bytes, buffer, size);
    }
    case kItemDeviceName:
      // Copies exactly the characters of the name and adds no terminating zero, so a caller that
      // needs one must provide it.
      return copyOut(device.name.data(), device.name.size(), buffer, size);
    case kItemDriverName:
      return copyOut(device.driver.data(), device.driver.size(), buffer, size);
    default:
      return kBadArgument;
  }
}

int32_t qelOpenChannel(int32_t channel, int32_t /*flags*/) {
  sim::traceCall("qelOpenChannel", channel);
  {
    const std::lock_guard lock(mutex);
    if (!initialised) return kNotInitialised;
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size()) return kNotFound;
  }
  // The handle does not record its channel, so opening one channel twice gives two different
  // handles.
  int32_t handle = lastHandle.load();
  do {
    // A failed exchange reloads handle, so the limit is tested again on each round and handle + 1
    // cannot overflow.
    if (handle == std::numeric_limits<int32_t>::max()) return kNotFound;
  } while (!lastHandle.compare_exchange_weak(handle, handle + 1));
  return handle + 1;
}

int32_t vdFlashLeds(int32_t handle, int32_t action, int32_t time_ms) {
  sim::traceCall("vdFlashLeds", handle, action, time_ms);
  // Any number from 1 to the last one given out is accepted, also after qelUnloadLibrary, since
  // the initialised flag is not consulted.
  if (handle <= 0 || handle > lastHandle.load()) return kNotFound;
  if ((action != 0 && action != 1) || time_ms < 0) return kBadArgument;
  return kOk;
}
