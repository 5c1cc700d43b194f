// The process-wide current folder through QDir.
#include "platform/CurrentFolder.h"

#include <QDir>

#include <cerrno>
#include <cstring>

QString ProcessCurrentFolder::get() const { return QDir::currentPath(); }

void ProcessCurrentFolder::set(const QString& folder) {
  errno = 0;
  if (QDir::setCurrent(folder)) return;
  const int reason = errno;
  // The message names the folder and the system's reason, for the log of the run.
  throw FolderError("cannot enter the folder \"" + folder.toStdString() +
                    "\": " + (reason != 0 ? std::strerror(reason) : "unknown reason"));
}
