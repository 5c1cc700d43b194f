// Recording fakes of the two flashing libraries.
#pragma once

#include <gmock/gmock.h>

#include "firmware/FlashLibraries.h"
#include "mocks/QtPrinters.h"

// Mocks the two flashing interfaces so that tests can check the calls and their order and script
// failures without touching hardware. Unscripted calls return 0 and write nothing through their
// pointers. The QString printer is included so that a failed expectation shows its paths and names
// as readable text.
class MockDunroFlashLibrary : public DunroFlashLibrary {
 public:
  MOCK_METHOD(int32_t, register_printf_callback, (printf_callback_t callback), (override));
  MOCK_METHOD(int32_t, GetEan, (int32_t index, int32_t* value1, int32_t* value2, int32_t* value3),
              (override));
  MOCK_METHOD(int32_t, matchIni,
              (const QString& iniPath, int32_t value1, int32_t value2, int32_t value3), (override));
  MOCK_METHOD(int32_t, SetFilename, (const QString& iniName), (override));
  MOCK_METHOD(int32_t, DoProgram, (int32_t index), (override));
  MOCK_METHOD(int32_t, cleanup_and_reset, (int32_t index), (override));
};

// Differs from the other mock in its arguments: a device is named by driver and index together,
// and GetEanZorva and matchIniZorva handle two values, not three.
class MockZorvaFlashLibrary : public ZorvaFlashLibrary {
 public:
  MOCK_METHOD(int32_t, register_printf_callback_zorva, (printf_callback_t callback), (override));
  MOCK_METHOD(int32_t, GetEanZorva,
              (const QString& driver, int32_t index, int32_t* value1, int32_t* value2), (override));
  MOCK_METHOD(int32_t, matchIniZorva, (const QString& iniPath, int32_t value1, int32_t value2),
              (override));
  MOCK_METHOD(int32_t, SetFilenameZorva, (const QString& iniName), (override));
  MOCK_METHOD(int32_t, DoProgramZorva, (const QString& driver, int32_t index), (override));
  MOCK_METHOD(int32_t, cleanup_and_reset_zorva, (const QString& driver, int32_t index), (override));
};
