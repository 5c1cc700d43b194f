// The wizard's third page: one button per firmware folder among the selected devices, each
// opening that folder's release notes, and a line under them when a file could not be opened.
// The buttons are made afresh each time the page is entered, from releaseNotesButtons.
#pragma once

#include <QList>
#include <QPushButton>
#include <QSize>
#include <QString>

#include "app/DesignScale.h"
#include "app/WizardPage.h"
#include "firmware/PackageResolver.h"
#include "firmware/ReleaseNotes.h"

class CurrentFolder;
class DeviceRows;
class DocumentOpener;
class QBoxLayout;
class QLabel;

// A release-notes page button: opens "ReleaseNotes.txt" of the firmware folder it stands for.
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

class ReleaseNotesPage : public WizardPage {
  Q_OBJECT

 public:
  ReleaseNotesPage(const DeviceRows& devices, PackageResolver& packages, CurrentFolder& folder,
                   DocumentOpener& opener, QWidget* parent = nullptr);

  // UpdateReleaseNotesButtons: every listed device resolved, and the buttons for the selected
  // ones shown.
  void enter() override;

  // Destroys the buttons shown so far and the line under them, then shows `buttons` in a column
  // under the hint: at their designed size at the default font, growing with the font and their
  // captions.
  void showButtons(const QList<ReleaseNotesButtonPlace>& buttons);

  QList<TReleaseNotesButton*> buttons() const;
  // Why the last click could not open the notes; hidden while there is nothing to say.
  QLabel* problemLabel() const { return m_problem; }

 private:
  const DeviceRows& m_devices;
  PackageResolver& m_packages;
  CurrentFolder& m_folder;
  DocumentOpener& m_opener;
  const DesignScale m_scale;  // from the font the page was made with
  QLabel* m_title = nullptr;
  QLabel* m_hint = nullptr;
  QBoxLayout* m_column = nullptr;
  QLabel* m_problem = nullptr;
};
