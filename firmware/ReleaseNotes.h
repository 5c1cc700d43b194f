// The release notes of a firmware folder: the list of folders the page offers, and where the
// notes file lies. A folder's button caption comes from the package resolver.
#pragma once

#include <QString>
#include <QStringList>

// Adds `entry` to `list`, which is kept sorted ascending with letter case ignored; an entry that
// the list already holds (letter case ignored) is not added again.
void addSortedIgnoringCase(QStringList& list, const QString& entry);

// "ReleaseNotes.txt" of the working folder for FirmwareTag::currentDir, otherwise of the tag's
// subfolder, below `currentFolder`.
QString releaseNotesPath(const QString& currentFolder, const QString& tag);
