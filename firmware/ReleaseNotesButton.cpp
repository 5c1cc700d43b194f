// Opening a firmware folder's release notes with the desktop's viewer.
#include "firmware/ReleaseNotesButton.h"

#include "firmware/ReleaseNotes.h"

TReleaseNotesButton::TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener,
                                         QWidget* parent)
    : QPushButton(parent), m_folder(folder), m_opener(opener) {
  connect(this, &QPushButton::clicked, this, &TReleaseNotesButton::ButtonClick);
}

void TReleaseNotesButton::ButtonClick() {
  m_opener.open(releaseNotesPath(m_folder.get(), DeviceType));
}
