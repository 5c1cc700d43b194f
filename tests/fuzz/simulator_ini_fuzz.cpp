// Fuzzes the simulator's reading of bench and package files: any text is either refused with
// a message or read into values within their documented ranges, and an edit of a valid bench
// either is refused or keeps it valid.
#include <string>

#include "FuzzInput.h"
#include "simulator/core/Bench.h"
#include "simulator/core/IniText.h"
#include "simulator/core/Package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool package = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  if (package) {
    const auto read = sim::parsePackage(text, &error);
    FUZZ_CHECK(read.has_value() == error.empty());
    if (read) {
      FUZZ_CHECK(!read->identities.empty() && !read->imageName.empty());
      for (const auto& identity : read->identities)
        FUZZ_CHECK(identity.size() == sim::identitySize(read->family));
    }
    return 0;
  }
  const auto bench = sim::parseBench(text, &error);
  if (!bench) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const sim::Device& device : bench->devices) {
    FUZZ_CHECK(device.channels >= 1 && device.channels <= 16);
    FUZZ_CHECK(device.programming.failAt >= 0 && device.programming.failAt <= 100);
    FUZZ_CHECK(device.identity.empty() || device.identity.size() == 2 ||
               device.identity.size() == 3);
    const auto address = device.address();
    if (device.plugged && address) FUZZ_CHECK(bench->findPlugged(*address) == &device);
    // Setting a key to a valid value keeps the bench readable.
    const auto edited = sim::setIniValue(text, device.section, "serial", "42");
    FUZZ_CHECK(edited.has_value());
    const auto again = sim::parseBench(*edited, &error);
    FUZZ_CHECK(again && again->find(device.section)->serial == 42);
  }
  return 0;
}
