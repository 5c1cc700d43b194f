// The release-notes page's captions; its buttons are placed below them by their own rebuild.
#include "app/ReleaseNotesPage.h"

#include <QLabel>

#include "app/DesignScale.h"
#include "app/PageLayout.h"

ReleaseNotesPage::ReleaseNotesPage(QWidget* parent) : QWidget(parent) {
  const DesignScale scale;
  setWindowTitle(tr("ReleaseNotes"));
  titleLabel = label(tr("Release Notes"), scale.font(kTahoma, 13, true));
  // A longer translation at a large font wraps rather than running off the page.
  hintLabel = new LineLabel(tr("Click a button to view firmware release notes."));
  hintLabel->setFont(scale.font(kTahoma, 13));
  QBoxLayout* page =
      boxLayout(QBoxLayout::TopToBottom, this, {scale(8), scale(8), scale(8), scale(8)}, 0);
  page->addWidget(titleLabel, 0, Qt::AlignLeft);
  page->addSpacing(scale(32) - scale(8) - titleLabel->sizeHint().height());
  page->addWidget(hintLabel, 0, Qt::AlignLeft);
  page->addStretch(1);
}
