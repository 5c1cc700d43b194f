/* C interface of the maker's flashing library for the older device family (libdunro_flash.so). */
#pragma once

#include <stdint.h>

#include "firmware/printf_callback.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t register_printf_callback(printf_callback_t callback);
int32_t GetEan(int32_t index, int32_t* value1, int32_t* value2, int32_t* value3);
int32_t matchIni(const char* ini_path, int32_t value1, int32_t value2, int32_t value3);
int32_t SetFilename(const char* ini_name);
int32_t DoProgram(int32_t index);
int32_t cleanup_and_reset(int32_t index);

#ifdef __cplusplus
}
#endif
