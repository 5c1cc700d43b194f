// The release-notes page's rebuild.
#include "firmware/ReleaseNotesPage.h"

#include "firmware/FirmwarePackages.h"
#include "firmware/ReleaseNotes.h"

// Gathers the selected rows' package tags into one sorted list before adding any button, so each
// button's index and place are final when it is made.
QRect releaseNotesButtonGeometry(qsizetype i) {
  // The step of 32 leaves 7 pixels between buttons 25 high: i = 2 gives top 144.
  return QRect(8, 80 + 32 * static_cast<int>(i), 250, 25);
}

QStringList rebuildReleaseNotesButtons(const DeviceRows& devices, PackageResolver& packages,
                                       ReleaseNotesButtonsView& buttons) {
  buttons.removeAllButtons();
  QStringList releaseNotesList;
  const int rows = devices.rowCount();
  for (int r = 0; r < rows; ++r) {
    // Resolved before the selection test: every listed device is queried.
    const QString tag = packages.resolve(devices.row(r));
    // Rows that share a tag yield one button; the spelling met first stays.
    if (devices.isSelected(r) && tag != FirmwareTag::unknown)
      addSortedIgnoringCase(releaseNotesList, tag);
  }
  for (qsizetype i = 0; i < releaseNotesList.size(); ++i) {
    const QString& tag = releaseNotesList.at(i);
    buttons.addButton(tag, packages.releaseNotesCaption(tag), releaseNotesButtonGeometry(i));
  }
  return releaseNotesList;
}
