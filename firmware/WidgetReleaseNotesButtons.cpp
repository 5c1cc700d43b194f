// Creating and destroying the release-notes buttons on their page.
#include "firmware/WidgetReleaseNotesButtons.h"

#include "firmware/ReleaseNotesButton.h"

WidgetReleaseNotesButtons::WidgetReleaseNotesButtons(QWidget* page, CurrentFolder& folder,
                                                     DocumentOpener& opener)
    : m_page(page), m_folder(folder), m_opener(opener) {}

void WidgetReleaseNotesButtons::removeAllButtons() {
  // Deleted at once, not later: the page must show only the new set when the rebuild returns.
  const auto old = m_page->findChildren<TReleaseNotesButton*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = old.size() - 1; i >= 0; --i) delete old.at(i);
}

void WidgetReleaseNotesButtons::addButton(const QString& tag, const QString& caption,
                                          const QRect& geometry) {
  auto* button = new TReleaseNotesButton(m_folder, m_opener, m_page);
  button->DeviceType = tag;
  button->setText(caption);
  button->setGeometry(geometry);
  button->show();
}
