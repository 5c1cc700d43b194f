// Production bindings of the two flashing libraries; texts become 8-bit at the call. Every call
// is traced with its arguments and result in the category zorvaflash.library.
#include "firmware/FlashLibraries.h"

#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "platform/AnsiText.h"
#include "platform/LogCategories.h"

namespace {

// Binds the two flashing library interfaces to their C functions: texts are converted with toAnsi,
// the call is made, and its result is traced and returned unchanged. Numbers a library writes
// through pointers go directly into the caller's variables and are read back only for the trace.
// The Dunro calls name a device by index alone, while the Zorva calls that address a device also
// take its driver name. No state is kept here, so any order between calls is the caller's to keep.
int32_t valueOf(const int32_t* value) { return value != nullptr ? *value : 0; }

}  // namespace

int32_t LinkedDunroFlashLibrary::register_printf_callback(printf_callback_t callback) {
  const int32_t result = ::register_printf_callback(callback);
  // A function pointer does not convert to void* by itself; the cast makes the trace show the
  // address.
  qCDebug(lcLibrary).nospace() << "register_printf_callback(" << reinterpret_cast<void*>(callback)
                               << ") = " << result;
  return result;
}
int32_t LinkedDunroFlashLibrary::GetEan(int32_t index, int32_t* value1, int32_t* value2,
                                        int32_t* value3) {
  const int32_t result = ::GetEan(index, value1, value2, value3);
  // Traced whatever the result is: GetFirmwareDir presets its variables to 0, so a call that
  // writes nothing shows zeros. valueOf also gives 0 for a null pointer.
  qCDebug(lcLibrary).nospace() << "GetEan(" << index << ") = " << result << ", values "
                               << valueOf(value1) << " " << valueOf(value2) << " "
                               << valueOf(value3);
  return result;
}
int32_t LinkedDunroFlashLibrary::matchIni(const QString& iniPath, int32_t value1, int32_t value2,
                                          int32_t value3) {
  // The converted text is a temporary that lives until the end of this statement, so the pointer
  // is valid during the call and no longer. GetFirmwareDir takes a result of 0 as a fit and stops
  // at the first one.
  const int32_t result = ::matchIni(toAnsi(iniPath).constData(), value1, value2, value3);
  qCDebug(lcLibrary).nospace() << "matchIni(" << iniPath << ", " << value1 << ", " << value2 << ", "
                               << value3 << ") = " << result;
  return result;
}
int32_t LinkedDunroFlashLibrary::SetFilename(const QString& iniName) {
  const int32_t result = ::SetFilename(toAnsi(iniName).constData());
  qCDebug(lcLibrary).nospace() << "SetFilename(" << iniName << ") = " << result;
  return result;
}
int32_t LinkedDunroFlashLibrary::DoProgram(int32_t index) {
  // Traced before the call as well as after it, so a run that is still going, or never returns,
  // leaves its index in the log.
  qCDebug(lcLibrary).nospace() << "DoProgram(" << index << ") ...";
  const int32_t result = ::DoProgram(index);
  qCDebug(lcLibrary).nospace() << "DoProgram(" << index << ") = " << result;
  return result;
}
int32_t LinkedDunroFlashLibrary::cleanup_and_reset(int32_t index) {
  const int32_t result = ::cleanup_and_reset(index);
  qCDebug(lcLibrary).nospace() << "cleanup_and_reset(" << index << ") = " << result;
  return result;
}

int32_t LinkedZorvaFlashLibrary::register_printf_callback_zorva(printf_callback_t callback) {
  const int32_t result = ::register_printf_callback_zorva(callback);
  qCDebug(lcLibrary).nospace() << "register_printf_callback_zorva("
                               << reinterpret_cast<void*>(callback) << ") = " << result;
  return result;
}
int32_t LinkedZorvaFlashLibrary::GetEanZorva(const QString& driver, int32_t index, int32_t* value1,
                                             int32_t* value2) {
  const int32_t result = ::GetEanZorva(toAnsi(driver).constData(), index, value1, value2);
  // The trace prints the driver name as the QString that came in, not the 8-bit bytes handed to
  // the library, so a character changed by the conversion does not show here.
  qCDebug(lcLibrary).nospace() << "GetEanZorva(" << driver << ", " << index << ") = " << result
                               << ", values " << valueOf(value1) << " " << valueOf(value2);
  return result;
}
int32_t LinkedZorvaFlashLibrary::matchIniZorva(const QString& iniPath, int32_t value1,
                                               int32_t value2) {
  // Takes the two values that GetEanZorva delivers, where the Dunro counterpart takes three; 0
  // again counts as a fit.
  const int32_t result = ::matchIniZorva(toAnsi(iniPath).constData(), value1, value2);
  qCDebug(lcLibrary).nospace() << "matchIniZorva(" << iniPath << ", " << value1 << ", " << value2
                               << ") = " << result;
  return result;
}
int32_t LinkedZorvaFlashLibrary::SetFilenameZorva(const QString& iniName) {
  const int32_t result = ::SetFilenameZorva(toAnsi(iniName).constData());
  qCDebug(lcLibrary).nospace() << "SetFilenameZorva(" << iniName << ") = " << result;
  return result;
}
int32_t LinkedZorvaFlashLibrary::DoProgramZorva(const QString& driver, int32_t index) {
  // As with DoProgram, the line ending in dots marks the start, and the one with the result marks
  // the return.
  qCDebug(lcLibrary).nospace() << "DoProgramZorva(" << driver << ", " << index << ") ...";
  const int32_t result = ::DoProgramZorva(toAnsi(driver).constData(), index);
  qCDebug(lcLibrary).nospace() << "DoProgramZorva(" << driver << ", " << index << ") = " << result;
  return result;
}
int32_t LinkedZorvaFlashLibrary::cleanup_and_reset_zorva(const QString& driver, int32_t index) {
  // Driver name and index together name the device here, as in DoProgramZorva.
  const int32_t result = ::cleanup_and_reset_zorva(toAnsi(driver).constData(), index);
  qCDebug(lcLibrary).nospace() << "cleanup_and_reset_zorva(" << driver << ", " << index
                               << ") = " << result;
  return result;
}
