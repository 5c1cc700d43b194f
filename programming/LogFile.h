// Writing the log to a file chosen by the user: its default name, its suffix, and the lines at
// its top that say when, by which program, in which folder and for which devices it was written.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "history/record/DeviceResult.h"

// Writes `text` as UTF-8 to `path`, atomically: the file is replaced whole or, on failure, left
// as it was, with no partial file. Returns an empty text on success, else the reason.
QString saveLogFile(const QString& path, const QString& text);

// "zorvaflash-log-2027-01-04-0412.txt": the local date and time to the minute, so that names
// sort by time.
QString defaultLogFileName(const QDateTime& when);
// `path` with ".txt" added when its file name has no suffix of its own.
QString withTextSuffix(const QString& path);

struct LogFileHeader {
  QDateTime written;
  QString program;  // name and version
  QString folder;   // the working folder of the run the log shows
  QList<DeviceResult> devices;
};
// The block a saved log starts with, one line a string, ending with an empty line.
QStringList logFileHeaderLines(const LogFileHeader& header);
