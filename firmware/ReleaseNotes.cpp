// The release-notes page's buttons, the notes file's path and the words for a file not opened.
#include "firmware/ReleaseNotes.h"

#include <QCoreApplication>

#include <algorithm>

#include "firmware/FirmwarePackages.h"

// Turns the device list into the release-notes page's buttons, and supplies the path and the
// failure text for opening a notes file. The rows are a snapshot of tag and selection, so a later
// change in the device list does not reach rows already taken. The buttons are built from those
// rows, and the functions keep no state between calls.
QList<ResolvedRow> resolveEveryRow(const DeviceRows& devices, PackageResolver& packages) {
  QList<ResolvedRow> rows;
  const int count = devices.rowCount();
  rows.reserve(count);
  for (int r = 0; r < count; ++r)
    rows.append({packages.resolve(devices.row(r)), devices.isSelected(r)});
  return rows;
}

QList<ReleaseNotesButtonPlace> releaseNotesButtons(
    const QList<ResolvedRow>& rows, const std::function<QString(const QString&)>& caption) {
  QStringList tags;
  for (const ResolvedRow& row : rows)
    if (row.selected && row.tag != FirmwareTag::unknown) addSortedIgnoringCase(tags, row.tag);
  QList<ReleaseNotesButtonPlace> buttons;
  buttons.reserve(tags.size());
  // The index runs over the sorted, merged tags, not the device rows, so skipped or duplicate
  // devices leave no gap between buttons.
  for (qsizetype i = 0; i < tags.size(); ++i)
    buttons.append({tags.at(i), caption(tags.at(i)), releaseNotesButtonGeometry(i)});
  return buttons;
}

QRect releaseNotesButtonGeometry(qsizetype i) {
  // Tops are 32 apart and buttons 25 high, leaving 7 between them: i = 0 starts at y = 80, i = 2
  // at 144.
  return QRect(8, 80 + 32 * static_cast<int>(i), 250, 25);
}

void addSortedIgnoringCase(QStringList& list, const QString& entry) {
  // The binary search needs `list` sorted by this same comparison. It yields the first entry not
  // less than `entry`, which is either its duplicate or the place to insert it.
  const auto position =
      std::lower_bound(list.begin(), list.end(), entry, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      });
  // The end test must come first, since an empty list or a largest entry gives no element to read.
  // The spelling added first stays.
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

QString releaseNotesProblem(const DocumentOpener::Outcome& outcome, const QString& shown) {
  switch (outcome.result) {
    case DocumentOpener::Result::Opened:
      return {};
    case DocumentOpener::Result::Missing:
      return QCoreApplication::translate("ReleaseNotes", "Cannot open %1: there is no such file.")
          .arg(shown);
    case DocumentOpener::Result::NoViewer:
      break;
  }
  QStringList lines{
      QCoreApplication::translate("ReleaseNotes",
                                  "Cannot open %1: the desktop has no program to open it with.")
          .arg(shown)};
  if (!outcome.detail.isEmpty()) lines << outcome.detail;
  lines << QCoreApplication::translate(
      "ReleaseNotes",
      "To read release notes here, install xdg-utils and a program that shows text files.");
  return lines.join(u'\n');
}
