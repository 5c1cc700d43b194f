// Both flashing libraries as one recording fake, shared by the run's tests: every call is handed
// to `record` as it is made ("DoProgramZorva(tolmi, 3)", "GetEan(5)"), on the thread that makes
// it, and answers what the test's hooks say (by default: identity = the index, no package
// fits, every other call succeeds).
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "firmware/FlashLibraries.h"
#include "programming/ProgressLog.h"

class RecordingFlashLibraries : public DunroFlashLibrary, public ZorvaFlashLibrary {
 public:
  // Each call with its arguments; the callback shows as PrintfCallback or other.
  std::function<void(const std::string& call)> record = [](const std::string&) {};
  // Answers of the identity calls (value1 = the index, the others 0 unless set here).
  std::function<void(int32_t index, int32_t* v1, int32_t* v2, int32_t* v3)> identify =
      [](int32_t index, int32_t* v1, int32_t* v2, int32_t* v3) { *v1 = index, *v2 = *v3 = 0; };
  // 0 when the INI at `iniPath` fits the device whose identity begins with `value1`.
  std::function<int32_t(const QString& iniPath, int32_t value1)> match = [](const QString&,
                                                                            int32_t) { return 1; };
  std::function<int32_t(const QString& iniName)> select = [](const QString&) { return 0; };
  std::function<int32_t(int32_t index)> program = [](int32_t) { return 0; };
  std::function<int32_t(int32_t index)> restart = [](int32_t) { return 0; };
  std::function<int32_t(printf_callback_t)> registered = [](printf_callback_t) { return 0; };

  int32_t register_printf_callback(printf_callback_t callback) override {
    record("register_printf_callback(" + callbackName(callback) + ")");
    return registered(callback);
  }
  int32_t GetEan(int32_t index, int32_t* v1, int32_t* v2, int32_t* v3) override {
    record("GetEan(" + std::to_string(index) + ")");
    identify(index, v1, v2, v3);
    return 0;
  }
  int32_t matchIni(const QString& ini, int32_t v1, int32_t, int32_t) override {
    record("matchIni(" + ini.toStdString() + ")");
    return match(ini, v1);
  }
  int32_t SetFilename(const QString& ini) override {
    record("SetFilename(" + ini.toStdString() + ")");
    return select(ini);
  }
  int32_t DoProgram(int32_t index) override {
    record("DoProgram(" + std::to_string(index) + ")");
    return program(index);
  }
  int32_t cleanup_and_reset(int32_t index) override {
    record("cleanup_and_reset(" + std::to_string(index) + ")");
    return restart(index);
  }

  int32_t register_printf_callback_zorva(printf_callback_t callback) override {
    record("register_printf_callback_zorva(" + callbackName(callback) + ")");
    return registered(callback);
  }
  int32_t GetEanZorva(const QString& driver, int32_t index, int32_t* v1, int32_t* v2) override {
    record("GetEanZorva(" + driver.toStdString() + ", " + std::to_string(index) + ")");
    int32_t unused = 0;
    identify(index, v1, v2, &unused);
    return 0;
  }
  int32_t matchIniZorva(const QString& ini, int32_t v1, int32_t) override {
    record("matchIniZorva(" + ini.toStdString() + ")");
    return match(ini, v1);
  }
  int32_t SetFilenameZorva(const QString& ini) override {
    record("SetFilenameZorva(" + ini.toStdString() + ")");
    return select(ini);
  }
  int32_t DoProgramZorva(const QString& driver, int32_t index) override {
    record("DoProgramZorva(" + driver.toStdString() + ", " + std::to_string(index) + ")");
    return program(index);
  }
  int32_t cleanup_and_reset_zorva(const QString& driver, int32_t index) override {
    record("cleanup_and_reset_zorva(" + driver.toStdString() + ", " + std::to_string(index) + ")");
    return restart(index);
  }

 private:
  static std::string callbackName(printf_callback_t callback) {
    return callback == PrintfCallback ? "PrintfCallback" : "other";
  }
};
