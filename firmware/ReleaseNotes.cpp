// The sorted folder list and the notes file's path.
#include "firmware/ReleaseNotes.h"

#include <algorithm>

#include "firmware/FirmwarePackages.h"

void addSortedIgnoringCase(QStringList& list, const QString& entry) {
  const auto position =
      std::lower_bound(list.begin(), list.end(), entry, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      });
  if (position != list.end() && QString::compare(*position, entry, Qt::CaseInsensitive) == 0)
    return;
  list.insert(position, entry);
}

QString releaseNotesPath(const QString& currentFolder, const QString& tag) {
  // At the root the folder already ends in the separator; doubling it would make "//name" a
  // network host to the desktop's file URLs instead of a file.
  QString path = currentFolder;
  if (!path.endsWith(u'/')) path += u'/';
  if (tag != FirmwareTag::currentDir) path += tag + u'/';
  return path + u"ReleaseNotes.txt";
}
