// Writing the log to a file chosen by the user.
#pragma once

#include <QString>

// Writes `text` as UTF-8 to `path`, atomically: the file is replaced whole or, on failure, left
// as it was, with no partial file. Returns an empty text on success, else the reason.
QString saveLogFile(const QString& path, const QString& text);
