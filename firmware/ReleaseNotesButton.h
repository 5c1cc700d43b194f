// A release-notes page button: opens "ReleaseNotes.txt" of the firmware folder it stands for.
#pragma once

#include <QPushButton>
#include <QString>

#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"

class TReleaseNotesButton : public QPushButton {
  Q_OBJECT

 public:
  TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener, QWidget* parent);

  QString DeviceType;  // firmware folder tag whose release notes the button opens

  // The click handler: the path is built from the current folder at the moment of the click.
  void ButtonClick();

 private:
  CurrentFolder& m_folder;
  DocumentOpener& m_opener;
};
