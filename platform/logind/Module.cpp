// The entry of the logind module, the one symbol it exports.
#include "platform/logind/LogindInhibitor.h"

extern "C" Q_DECL_EXPORT SleepInhibitor* zorvaflash_new_logind_inhibitor() {
  return new LogindInhibitor;
}
