/* The output callback type shared by both flashing libraries. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*printf_callback_t)(const char* text);

#ifdef __cplusplus
}
#endif
