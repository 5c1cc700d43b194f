// The release-notes buttons as real TReleaseNotesButton widgets in a column on the window's page,
// with a line under them that says when a button could not open its notes.
#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

#include "firmware/ReleaseNotesButtonsView.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"

class WidgetReleaseNotesButtons : public ReleaseNotesButtonsView {
 public:
  // The column goes at the end of the page's box layout (before a closing stretch), under what
  // the page shows there; a page without a layout gets one that places the buttons as designed.
  // `page` owns the buttons; it and the services must outlive this object.
  WidgetReleaseNotesButtons(QWidget* page, CurrentFolder& folder, DocumentOpener& opener);

  void removeAllButtons() override;  // every TReleaseNotesButton directly on the page
  // Placed by the column: `geometry`'s size is the least size at the default font, and the
  // button grows with the font and its caption.
  void addButton(const QString& tag, const QString& caption, const QRect& geometry) override;

  QBoxLayout* column() const { return m_column; }
  // Why the last click could not open the notes; hidden while there is nothing to say.
  QLabel* problemLabel() const { return m_problem; }

 private:
  int scaled(int designPixels) const;

  QWidget* m_page;
  CurrentFolder& m_folder;
  DocumentOpener& m_opener;
  double m_scale = 1.0;
  QBoxLayout* m_column;
  QLabel* m_problem;
};
