// The process-wide current folder through QDir.
#include "platform/CurrentFolder.h"

#include <QDir>

QString ProcessCurrentFolder::get() const { return QDir::currentPath(); }

void ProcessCurrentFolder::set(const QString& folder) {
  if (!QDir::setCurrent(folder))
    throw FolderError("cannot change the current folder to " + folder.toStdString());
}
