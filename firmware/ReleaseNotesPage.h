// Rebuilding the release-notes page: one button per firmware folder among the selected devices.
#pragma once

#include <QRect>
#include <QStringList>

#include "devices/DeviceRows.h"
#include "firmware/PackageResolver.h"
#include "firmware/ReleaseNotesButtonsView.h"

// Where the i-th button (0-based, in list order) goes on the page.
QRect releaseNotesButtonGeometry(qsizetype i);

// Removes the previous buttons, refills `releaseNotesList` (the window's list: sorted, letter
// case ignored, no duplicates) with the folder tags of the selected devices other than
// FirmwareTag::unknown, and adds one button per entry. Every listed device is resolved, selected
// or not, in list order.
void rebuildReleaseNotesButtons(const DeviceRows& devices, PackageResolver& packages,
                                QStringList& releaseNotesList, ReleaseNotesButtonsView& buttons);
