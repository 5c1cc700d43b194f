// Result codes of the simulated libraries (0 = ok). A programming run that the bench makes
// fail returns the bench's own code instead.
#pragma once

#include <cstdint>

namespace sim {

constexpr int32_t kOk = 0;
constexpr int32_t kBadArgument = -1;     // null pointer, bad item, buffer too small, bad name
constexpr int32_t kNotInitialised = -2;  // qelInitializeLibrary was not called or failed
constexpr int32_t kNotFound = -3;        // no such channel, handle or plugged device
constexpr int32_t kBadBench = -4;        // the bench file is unreadable or malformed
constexpr int32_t kNoMatch = -5;         // the package is absent, malformed or does not fit
constexpr int32_t kBadImage = -6;        // the firmware image is missing or damaged
constexpr int32_t kNotSaved = -7;        // the bench file could not be updated

}  // namespace sim
