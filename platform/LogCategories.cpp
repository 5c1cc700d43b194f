// Definitions of the logging categories: info and above on by default, debug off.
#include "platform/LogCategories.h"

Q_LOGGING_CATEGORY(lcLibrary, "zorvaflash.library", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRun, "zorvaflash.run", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "zorvaflash.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "zorvaflash.history", QtInfoMsg)

void useProgramNameInMessages() {
  qSetMessagePattern(QStringLiteral("%{appname}: %{if-debug}%{category}: %{endif}%{message}"));
}
