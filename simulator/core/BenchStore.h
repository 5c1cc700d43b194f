// Changing the bench file safely while other processes may change it too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simulator/core/Bench.h"

namespace sim {

struct BenchChange {
  std::string section;
  std::string key;
  std::string value;
};

// Works out the changes from the bench as it is now; false (with error set) refuses.
using BenchEdit =
    std::function<bool(const Bench& bench, std::vector<BenchChange>& changes, std::string& error)>;

// Under an exclusive lock on "<path>.lock": reads the bench at path afresh, asks edit for the
// changes, applies them line by line (comments and unknown keys stay), checks that the result
// still reads as a bench, and renames a temporary file over path.
bool updateBench(const std::string& path, const BenchEdit& edit, std::string* error);

}  // namespace sim
