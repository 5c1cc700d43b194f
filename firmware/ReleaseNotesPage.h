// Rebuilding the release-notes page: one button per firmware folder among the selected devices.
#pragma once

#include <QRect>
#include <QStringList>

#include "devices/DeviceRows.h"
#include "firmware/PackageResolver.h"
#include "firmware/ReleaseNotesButtonsView.h"

// Where the i-th button (0-based, in list order) goes on the page.
QRect releaseNotesButtonGeometry(qsizetype i);

// Removes the previous buttons and adds one per folder tag of the selected devices other than
// FirmwareTag::unknown, in the order of the list it returns (sorted, letter case ignored, no
// duplicates). Every listed device is resolved, selected or not, in list order.
QStringList rebuildReleaseNotesButtons(const DeviceRows& devices, PackageResolver& packages,
                                       ReleaseNotesButtonsView& buttons);
