// Production binding of the interface-driver library. Every call is traced with its arguments
// and result in the category zorvaflash.library.
#include "devices/DriverLibrary.h"

#include <cstring>

#include "devices/qeldrv32.h"
#include "platform/LogCategories.h"

// Passes each call straight to the C function of the same name, writes a debug line with arguments
// and result, and returns the result unchanged. The leading :: is essential: without it a method
// would find itself and recurse. No state is kept and no result is judged here, so the order of
// calls and the handling of failures rest with the caller.
int32_t LinkedDriverLibrary::qelInitializeLibrary() {
  const int32_t result = ::qelInitializeLibrary();
  qCDebug(lcLibrary).nospace() << "qelInitializeLibrary() = " << result;
  return result;
}
int32_t LinkedDriverLibrary::qelUnloadLibrary() {
  const int32_t result = ::qelUnloadLibrary();
  qCDebug(lcLibrary).nospace() << "qelUnloadLibrary() = " << result;
  return result;
}
int32_t LinkedDriverLibrary::qelGetNumberOfChannels(int32_t* count) {
  const int32_t result = ::qelGetNumberOfChannels(count);
  // Read after the call, so the trace shows what the library stored; a null pointer is traced as
  // 0.
  qCDebug(lcLibrary).nospace() << "qelGetNumberOfChannels() = " << result << ", count "
                               << (count != nullptr ? *count : 0);
  return result;
}
int32_t LinkedDriverLibrary::qelGetChannelData(int32_t channel, int32_t item, void* buffer,
                                               int32_t size) {
  const int32_t result = ::qelGetChannelData(channel, item, buffer, size);
  // The text is built outside qCDebug, which would skip its own arguments when the category is
  // off, so this check saves the formatting.
  if (lcLibrary().isDebugEnabled()) {
    // Four-byte items are numbers; longer ones are names.
    QByteArray value;
    if (buffer != nullptr && size == 4) {
      int32_t number = 0;
      // Copied rather than cast, since a void pointer promises no alignment for an int32_t.
      std::memcpy(&number, buffer, sizeof number);
      value = "value " + QByteArray::number(number);
    } else if (buffer != nullptr && size > 0) {
      // All size bytes are shown, zero bytes and whatever follows them included.
      value = "bytes " + QByteArray(static_cast<const char*>(buffer), size).toHex(' ');
    }
    qCDebug(lcLibrary).nospace() << "qelGetChannelData(" << channel << ", " << item << ", " << size
                                 << ") = " << result << ", " << value.constData();
  }
  return result;
}
int32_t LinkedDriverLibrary::qelOpenChannel(int32_t channel, int32_t flags) {
  const int32_t result = ::qelOpenChannel(channel, flags);
  qCDebug(lcLibrary).nospace() << "qelOpenChannel(" << channel << ", " << flags << ") = " << result;
  return result;
}
int32_t LinkedDriverLibrary::vdFlashLeds(int32_t handle, int32_t action, int32_t timeMs) {
  const int32_t result = ::vdFlashLeds(handle, action, timeMs);
  qCDebug(lcLibrary).nospace() << "vdFlashLeds(" << handle << ", " << action << ", " << timeMs
                               << ") = " << result;
  return result;
}
