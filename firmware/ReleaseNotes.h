// The release-notes page without its widgets: which buttons it shows for the listed devices, what
// each opens, and what it says when a file cannot be opened.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "devices/DeviceRows.h"
#include "firmware/PackageResolver.h"
#include "platform/DocumentOpener.h"

// A listed device as the page sees it: the firmware folder its package lies in
// (FirmwareTag::unknown when none fits) and whether it is selected.
struct ResolvedRow {
  QString tag;
  bool selected = false;
  bool operator==(const ResolvedRow&) const = default;
};

// One button of the page: the folder whose notes it opens, its caption, and its place on the
// page at 96 dpi and the default font.
struct ReleaseNotesButtonPlace {
  QString tag;
  QString caption;
  QRect geometry;
  bool operator==(const ReleaseNotesButtonPlace&) const = default;
};

// Every listed device resolved, selected or not, in list order.
QList<ResolvedRow> resolveEveryRow(const DeviceRows& devices, PackageResolver& packages);

// One button per folder of the selected devices other than FirmwareTag::unknown, sorted with
// letter case ignored and without duplicates, each captioned by `caption` and placed under the
// one before it.
QList<ReleaseNotesButtonPlace> releaseNotesButtons(
    const QList<ResolvedRow>& rows, const std::function<QString(const QString&)>& caption);

// Where the i-th button (0-based, in list order) goes on the page.
QRect releaseNotesButtonGeometry(qsizetype i);

// Adds `entry` to `list`, which is kept sorted ascending with letter case ignored; an entry that
// the list already holds (letter case ignored) is not added again.
void addSortedIgnoringCase(QStringList& list, const QString& entry);

// "ReleaseNotes.txt" of the working folder for FirmwareTag::currentDir, otherwise of the tag's
// subfolder, below `currentFolder`.
QString releaseNotesPath(const QString& currentFolder, const QString& tag);

// Why the desktop's opener could not show the notes at `shown`, naming the file and, where no
// viewer took it, the opener's own words and what would let it; empty when it was opened.
QString releaseNotesProblem(const DocumentOpener::Outcome& outcome, const QString& shown);
