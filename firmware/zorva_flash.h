/* C interface of the maker's flashing library for the newer device family (libzorva_flash.so). */
#pragma once

#include <stdint.h>

#include "firmware/printf_callback.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t register_printf_callback_zorva(printf_callback_t callback);
int32_t GetEanZorva(const char* driver, int32_t index, int32_t* value1, int32_t* value2);
int32_t matchIniZorva(const char* ini_path, int32_t value1, int32_t value2);
int32_t SetFilenameZorva(const char* ini_name);
int32_t DoProgramZorva(const char* driver, int32_t index);
int32_t cleanup_and_reset_zorva(const char* driver, int32_t index);

#ifdef __cplusplus
}
#endif
