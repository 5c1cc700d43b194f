// Simulated flashing library for the older device family ("tolmu" driver, and any device the
// bench gives to this library); its calls find a device by index alone.
#pragma GCC visibility push(default)
#include "firmware/dunro_flash.h"
#pragma GCC visibility pop

#include "simulator/core/FlashLibrary.h"
#include "simulator/core/Results.h"
#include "simulator/core/Trace.h"

namespace {

// Offers the flashing calls for the Dunro family as plain functions that write a trace line and
// then pass the work to this one shared object, whose result code they return.
sim::FlashLibrary library(sim::Family::Dunro);

}  // namespace

int32_t register_printf_callback(printf_callback_t callback) {
  sim::traceCall("register_printf_callback");
  return library.registerCallback(callback);
}

int32_t GetEan(int32_t index, int32_t* value1, int32_t* value2, int32_t* value3) {
  sim::traceCall("GetEan", index);
  // Comes after the trace line, so a refused call is still recorded, and before the lookup, so no
  // device is looked up for it.
  if (!value1 || !value2 || !value3) return sim::kBadArgument;
  std::vector<int32_t> identity;
  const int32_t result = library.identity(nullptr, index, identity);
  // The outputs are written only on success; after an error the caller's three values are as they
  // were.
  if (result == sim::kOk) {
    *value1 = identity[0];
    *value2 = identity[1];
    *value3 = identity[2];
  }
  return result;
}

int32_t matchIni(const char* ini_path, int32_t value1, int32_t value2, int32_t value3) {
  sim::traceCall("matchIni", ini_path, value1, value2, value3);
  return library.match(ini_path, {value1, value2, value3});
}

int32_t SetFilename(const char* ini_name) {
  sim::traceCall("SetFilename", ini_name);
  return library.setFilename(ini_name);
}

int32_t DoProgram(int32_t index) {
  sim::traceCall("DoProgram", index);
  // The null driver marks a call that names none; GetEan and cleanup_and_reset pass it too.
  return library.program(nullptr, index);
}

int32_t cleanup_and_reset(int32_t index) {
  sim::traceCall("cleanup_and_reset", index);
  return library.restart(nullptr, index);
}
