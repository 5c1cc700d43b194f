// Production bindings of the two flashing libraries; texts become 8-bit at the call.
#include "firmware/FlashLibraries.h"

#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"
#include "platform/AnsiText.h"

int32_t LinkedDunroFlashLibrary::register_printf_callback(printf_callback_t callback) {
  return ::register_printf_callback(callback);
}
int32_t LinkedDunroFlashLibrary::GetEan(int32_t index, int32_t* value1, int32_t* value2,
                                        int32_t* value3) {
  return ::GetEan(index, value1, value2, value3);
}
int32_t LinkedDunroFlashLibrary::matchIni(const QString& iniPath, int32_t value1, int32_t value2,
                                          int32_t value3) {
  return ::matchIni(toAnsi(iniPath).constData(), value1, value2, value3);
}
int32_t LinkedDunroFlashLibrary::SetFilename(const QString& iniName) {
  return ::SetFilename(toAnsi(iniName).constData());
}
int32_t LinkedDunroFlashLibrary::DoProgram(int32_t index) { return ::DoProgram(index); }
int32_t LinkedDunroFlashLibrary::cleanup_and_reset(int32_t index) {
  return ::cleanup_and_reset(index);
}

int32_t LinkedZorvaFlashLibrary::register_printf_callback_zorva(printf_callback_t callback) {
  return ::register_printf_callback_zorva(callback);
}
int32_t LinkedZorvaFlashLibrary::GetEanZorva(const QString& driver, int32_t index,
                                             int32_t* value1, int32_t* value2) {
  return ::GetEanZorva(toAnsi(driver).constData(), index, value1, value2);
}
int32_t LinkedZorvaFlashLibrary::matchIniZorva(const QString& iniPath, int32_t value1,
                                               int32_t value2) {
  return ::matchIniZorva(toAnsi(iniPath).constData(), value1, value2);
}
int32_t LinkedZorvaFlashLibrary::SetFilenameZorva(const QString& iniName) {
  return ::SetFilenameZorva(toAnsi(iniName).constData());
}
int32_t LinkedZorvaFlashLibrary::DoProgramZorva(const QString& driver, int32_t index) {
  return ::DoProgramZorva(toAnsi(driver).constData(), index);
}
int32_t LinkedZorvaFlashLibrary::cleanup_and_reset_zorva(const QString& driver, int32_t index) {
  return ::cleanup_and_reset_zorva(toAnsi(driver).constData(), index);
}
