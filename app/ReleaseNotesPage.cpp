// The release-notes page's captions, and its buttons placed below them by their own rebuild.
#include "app/ReleaseNotesPage.h"

#include <QCoreApplication>
#include <QLabel>

#include "app/DesignScale.h"
#include "app/PageLayout.h"
#include "firmware/ReleaseNotesPage.h"
#include "firmware/WidgetReleaseNotesButtons.h"

using namespace Qt::StringLiterals;

ReleaseNotesPage::ReleaseNotesPage(const DeviceRows& devices, PackageResolver& packages,
                                   CurrentFolder& folder, DocumentOpener& opener, QWidget* parent)
    : WizardPage(parent), m_devices(devices), m_packages(packages) {
  const DesignScale scale;
  setWindowTitle(tr("ReleaseNotes"));
  // Under the window's translation context, where its translation is kept.
  setAccessibleName(QCoreApplication::translate("WizardWindow", "Release Notes"));
  m_title = label(tr("Release Notes"), scale.font(kTahoma, 13, true));
  // A longer translation at a large font wraps rather than running off the page.
  m_hint = new LineLabel(tr("Click a button to view firmware release notes."));
  m_hint->setFont(scale.font(kTahoma, 13));
  m_title->setObjectName(u"titleLabel"_s);
  m_hint->setObjectName(u"hintLabel"_s);
  QBoxLayout* page =
      boxLayout(QBoxLayout::TopToBottom, this, {scale(8), scale(8), scale(8), scale(8)}, 0);
  page->addWidget(m_title, 0, Qt::AlignLeft);
  page->addSpacing(scale(32) - scale(8) - m_title->sizeHint().height());
  page->addWidget(m_hint, 0, Qt::AlignLeft);
  page->addStretch(1);
  m_buttons = std::make_unique<WidgetReleaseNotesButtons>(this, folder, opener);
}

ReleaseNotesPage::~ReleaseNotesPage() = default;

void ReleaseNotesPage::enter() { rebuildReleaseNotesButtons(m_devices, m_packages, *m_buttons); }
