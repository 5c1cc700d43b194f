// The two flashing libraries as the program sees them: one method per C function. Texts are the
// program's own strings here and are converted to the libraries' 8-bit text at the call.
#pragma once

#include <QString>

#include <cstdint>

#include "firmware/printf_callback.h"

// Older device family ("tolmu").
class DunroFlashLibrary {
 public:
  virtual ~DunroFlashLibrary() = default;
  virtual int32_t register_printf_callback(printf_callback_t callback) = 0;
  virtual int32_t GetEan(int32_t index, int32_t* value1, int32_t* value2, int32_t* value3) = 0;
  virtual int32_t matchIni(const QString& iniPath, int32_t value1, int32_t value2,
                           int32_t value3) = 0;
  virtual int32_t SetFilename(const QString& iniName) = 0;
  virtual int32_t DoProgram(int32_t index) = 0;
  virtual int32_t cleanup_and_reset(int32_t index) = 0;
};

// Newer device family ("tolmi", "tolmir").
class ZorvaFlashLibrary {
 public:
  virtual ~ZorvaFlashLibrary() = default;
  virtual int32_t register_printf_callback_zorva(printf_callback_t callback) = 0;
  virtual int32_t GetEanZorva(const QString& driver, int32_t index, int32_t* value1,
                              int32_t* value2) = 0;
  virtual int32_t matchIniZorva(const QString& iniPath, int32_t value1, int32_t value2) = 0;
  virtual int32_t SetFilenameZorva(const QString& iniName) = 0;
  virtual int32_t DoProgramZorva(const QString& driver, int32_t index) = 0;
  virtual int32_t cleanup_and_reset_zorva(const QString& driver, int32_t index) = 0;
};

// Both families together, as the code that serves either family takes them.
struct FlashLibraries {
  DunroFlashLibrary& dunro;
  ZorvaFlashLibrary& zorva;
};

// Forward to the linked libdunro_flash and libzorva_flash.
class LinkedDunroFlashLibrary : public DunroFlashLibrary {
 public:
  int32_t register_printf_callback(printf_callback_t callback) override;
  int32_t GetEan(int32_t index, int32_t* value1, int32_t* value2, int32_t* value3) override;
  int32_t matchIni(const QString& iniPath, int32_t value1, int32_t value2, int32_t value3) override;
  int32_t SetFilename(const QString& iniName) override;
  int32_t DoProgram(int32_t index) override;
  int32_t cleanup_and_reset(int32_t index) override;
};

class LinkedZorvaFlashLibrary : public ZorvaFlashLibrary {
 public:
  int32_t register_printf_callback_zorva(printf_callback_t callback) override;
  int32_t GetEanZorva(const QString& driver, int32_t index, int32_t* value1,
                      int32_t* value2) override;
  int32_t matchIniZorva(const QString& iniPath, int32_t value1, int32_t value2) override;
  int32_t SetFilenameZorva(const QString& iniName) override;
  int32_t DoProgramZorva(const QString& driver, int32_t index) override;
  int32_t cleanup_and_reset_zorva(const QString& driver, int32_t index) override;
};
