// What both simulated flashing libraries do; each library holds one instance for its family,
// so the two share no mutable state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "firmware/printf_callback.h"
#include "simulator/core/Bench.h"
#include "simulator/core/Package.h"

namespace sim {

class FlashLibrary {
 public:
  explicit FlashLibrary(Family family) : family_(family) {}

  int32_t registerCallback(printf_callback_t callback);

  // Remembers the package name; null or empty forgets the selection and fails.
  int32_t setFilename(const char* name);

  // The device of a call is found by its driver argument (null for the older library's calls,
  // which have none) and index, as Bench::addressOf says.

  // The identity of that plugged device.
  int32_t identity(const char* driver, int32_t index, std::vector<int32_t>& out) const;

  // 0 when the package at iniPath is of this family and lists identity.
  int32_t match(const char* iniPath, const std::vector<int32_t>& identity) const;

  // Programs the device from the selected package, printing through the callback on the
  // calling thread for the bench's duration; on success the package's firmware is pending.
  int32_t program(const char* driver, int32_t index);

  // Restarts the device: pending firmware becomes current.
  int32_t restart(const char* driver, int32_t index);

 private:
  struct Output {
    printf_callback_t callback;
    void print(const std::string& text) const;
    void line(const std::string& text) const { print(text + "\n"); }
  };
  Output output() const;

  const Family family_;
  mutable std::mutex mutex_;
  printf_callback_t callback_ = nullptr;
  std::string filename_;
};

}  // namespace sim
