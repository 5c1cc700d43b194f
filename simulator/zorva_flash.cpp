// Simulated flashing library for the newer device family ("tolmi" and "tolmir" drivers, and any
// device the bench gives to this library).
#pragma GCC visibility push(default)
#include "firmware/zorva_flash.h"
#pragma GCC visibility pop

#include "simulator/core/FlashLibrary.h"
#include "simulator/core/Results.h"
#include "simulator/core/Trace.h"

namespace {

// Offers the flashing calls for the Zorva family as plain functions that write a trace line and
// then pass the work to this one shared object, whose result code they return.
sim::FlashLibrary library(sim::Family::Zorva);

}  // namespace

int32_t register_printf_callback_zorva(printf_callback_t callback) {
  sim::traceCall("register_printf_callback_zorva");
  return library.registerCallback(callback);
}

int32_t GetEanZorva(const char* driver, int32_t index, int32_t* value1, int32_t* value2) {
  sim::traceCall("GetEanZorva", driver, index);
  // A null output is refused before the device is looked up, but after the call has been traced.
  if (!value1 || !value2) return sim::kBadArgument;
  std::vector<int32_t> identity;
  const int32_t result = library.identity(driver, index, identity);
  // A Zorva identity has two parts, as identitySize says. They are copied out only on success, so
  // an error leaves the caller's values alone.
  if (result == sim::kOk) {
    *value1 = identity[0];
    *value2 = identity[1];
  }
  return result;
}

int32_t matchIniZorva(const char* ini_path, int32_t value1, int32_t value2) {
  sim::traceCall("matchIniZorva", ini_path, value1, value2);
  return library.match(ini_path, {value1, value2});
}

int32_t SetFilenameZorva(const char* ini_name) {
  sim::traceCall("SetFilenameZorva", ini_name);
  return library.setFilename(ini_name);
}

int32_t DoProgramZorva(const char* driver, int32_t index) {
  sim::traceCall("DoProgramZorva", driver, index);
  // The driver goes along with the index here, as in GetEanZorva and cleanup_and_reset_zorva.
  return library.program(driver, index);
}

int32_t cleanup_and_reset_zorva(const char* driver, int32_t index) {
  sim::traceCall("cleanup_and_reset_zorva", driver, index);
  return library.restart(driver, index);
}
