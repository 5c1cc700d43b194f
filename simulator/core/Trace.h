// An optional record of the calls into the simulated libraries, for watching the program from
// outside: when ZORVAFLASH_SIM_TRACE names a file, each call appends one line "name arg arg...".
#pragma once

#include <cstdint>
#include <string>

namespace sim {

void appendTraceLine(const std::string& line);

inline std::string traceArgument(int32_t value) { return std::to_string(value); }
inline std::string traceArgument(const char* text) { return text ? text : "(null)"; }

template <typename... Args>
void traceCall(const char* name, Args... args) {
  std::string line = name;
  ((line += ' ', line += traceArgument(args)), ...);
  appendTraceLine(line);
}

}  // namespace sim
