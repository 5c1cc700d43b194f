// The program's logging categories, for a trace that support can ask a user for. Debug output
// is off by default; QT_LOGGING_RULES turns it on, e.g. "zorvaflash.*.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)  // every call into the maker's libraries
Q_DECLARE_LOGGING_CATEGORY(lcRun)      // the programming run, and errors it swallows
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)  // desktop services: the sleep inhibitor, the run lock
Q_DECLARE_LOGGING_CATEGORY(lcHistory)  // the update history database

// Messages as Linux tools write them: "zorvaflash-update: the history cannot be written ...",
// the program's name first; debug lines also name their category. QT_MESSAGE_PATTERN still wins.
// Called once the application's name is set.
void useProgramNameInMessages();
