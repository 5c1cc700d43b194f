// The release-notes buttons as real TReleaseNotesButton widgets on the window's page.
#pragma once

#include <QWidget>

#include "firmware/ReleaseNotesButtonsView.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"

class WidgetReleaseNotesButtons : public ReleaseNotesButtonsView {
 public:
  // `page` owns the buttons; it and the services must outlive this object.
  WidgetReleaseNotesButtons(QWidget* page, CurrentFolder& folder, DocumentOpener& opener);

  void removeAllButtons() override;  // every TReleaseNotesButton directly on the page
  void addButton(const QString& tag, const QString& caption, const QRect& geometry) override;

 private:
  QWidget* m_page;
  CurrentFolder& m_folder;
  DocumentOpener& m_opener;
};
