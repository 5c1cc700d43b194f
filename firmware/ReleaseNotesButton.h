// A release-notes page button: opens "ReleaseNotes.txt" of the firmware folder it stands for.
#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>

#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"

class TReleaseNotesButton : public QPushButton {
  Q_OBJECT

 public:
  TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener, QWidget* parent);

  QString DeviceType;  // firmware folder tag whose release notes the button opens

  // The click handler: the path is built from the current folder at the moment of the click.
  // The focus, if the button has it, goes to the page, where Enter means Next.
  void ButtonClick();

  // At least `size`, and wider or taller where the caption needs it (a larger font).
  void setDesignSize(const QSize& size);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // After every click, once the desktop's opener has answered: why the notes could not be
  // shown, naming the file; empty when the desktop took them.
  void reported(const QString& problem);

 private:
  CurrentFolder& m_folder;
  DocumentOpener& m_opener;
  QSize m_designSize;
};
