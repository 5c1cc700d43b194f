// An interface-driver library serving a fixed set of single-channel devices, for tests of the
// window and the run that need a believable device list rather than a call record.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devices/DriverLibrary.h"

// Answers channel queries straight from `devices`, where a device's channel number is its position
// in the list. Nothing is copied at initialisation, so a change to the list, for example by
// `onInitialise`, shows in the next count or data call.
class FakeDriverLibrary : public DriverLibrary {
 public:
  struct Device {
    std::string driver;  // "tolmi", "tolmir", "tolmu"
    int32_t index = 0;
    std::string name = "Vandrel USB-CAN Compact";
    int32_t serial = 100000;
  };

  int32_t qelInitializeLibrary() override {
    ++initialisations;
    // Runs after the counter goes up, so the hook sees `initialisations` as 1 on the first call.
    if (onInitialise) onInitialise();
    return 0;
  }
  int32_t qelUnloadLibrary() override { return ++unloads, 0; }
  int32_t qelGetNumberOfChannels(int32_t* count) override {
    *count = static_cast<int32_t>(devices.size());
    return 0;
  }
  int32_t qelGetChannelData(int32_t channel, int32_t item, void* buffer, int32_t size) override {
    // A channel outside the list, negative ones included, makes at() throw std::out_of_range.
    const Device& device = devices.at(static_cast<size_t>(channel));
    // Clearing first null-terminates shorter texts: the 23-character default name in 32 bytes
    // leaves nine zeros. A text of `size` bytes or more is cut, without a terminator.
    std::memset(buffer, 0, static_cast<size_t>(size));
    auto integer = [&](int32_t value) { std::memcpy(buffer, &value, sizeof value); };
    auto text = [&](const std::string& value) {
      std::memcpy(buffer, value.data(), std::min(value.size(), static_cast<size_t>(size)));
    };
    switch (item) {
      case 6:
        integer(0);
        break;
      case 4:
        integer(48);
        break;
      case 27:
        text(device.driver);
        break;
      case 26:
        text(device.name);
        break;
      case 5:
        integer(device.index);
        break;
      case 7:
        integer(device.serial);
        break;
      case 9: {
        const uint16_t words[4] = {7, 0, 2, 5};
        std::memcpy(buffer, words, sizeof words);
        break;
      }
      default:
        return -1;
    }
    return 0;
  }
  // Channel 0 gives 100, so handles differ from channel numbers.
  int32_t qelOpenChannel(int32_t channel, int32_t) override { return channel + 100; }
  int32_t vdFlashLeds(int32_t, int32_t, int32_t) override { return 0; }

  std::vector<Device> devices;
  std::function<void()> onInitialise;  // at the start of every enumeration
  int initialisations = 0;
  int unloads = 0;
};
