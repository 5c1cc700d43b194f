// The release-notes page: its captions, and below them a column of buttons at the design's
// places (left 8, top 80 + 32 i, 250 x 25 at 96 dpi and the 9-point font) that moves and grows
// with a larger font.
#include "app/ReleaseNotesPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

#include "app/DesignScale.h"
#include "app/PageLayout.h"
#include "platform/CurrentFolder.h"
#include "platform/DocumentOpener.h"

using namespace Qt::StringLiterals;

TReleaseNotesButton::TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener,
                                         QWidget* parent)
    : QPushButton(parent), m_folder(folder), m_opener(opener) {
  connect(this, &QPushButton::clicked, this, &TReleaseNotesButton::ButtonClick);
}

void TReleaseNotesButton::ButtonClick() {
  const QString path = releaseNotesPath(m_folder.get(), DeviceType);
  const QString shown = QDir::toNativeSeparators(path);
  // The click is done: Enter goes on to the next page rather than opening the notes again.
  if (window()->focusWidget() == this && parentWidget() != nullptr)
    parentWidget()->setFocus(Qt::OtherFocusReason);
  m_opener.open(path, [button = QPointer(this), shown](const DocumentOpener::Outcome& outcome) {
    // The page may have been rebuilt while the opener ran.
    if (button) emit button->reported(releaseNotesProblem(outcome, shown));
  });
}

void TReleaseNotesButton::setDesignSize(const QSize& size) {
  m_designSize = size;
  updateGeometry();
}

QSize TReleaseNotesButton::sizeHint() const {
  QString caption = text();
  caption.remove(u'&');  // a mnemonic marker takes no room
  const QFontMetrics metrics = fontMetrics();
  // Room for the frame on either side: the caption may come close to it, not under it.
  const int margin = metrics.height() / 2;
  return m_designSize.expandedTo(
      QSize(metrics.horizontalAdvance(caption) + margin, metrics.height() + margin / 2));
}

QSize TReleaseNotesButton::minimumSizeHint() const { return sizeHint(); }

namespace {
// The design's gaps: under the hint above the buttons (top 80 against its bottom at 48), and
// between two buttons (32 apart, 25 high).
constexpr int kGapUnderHint = 32;
constexpr int kGapBetweenButtons = 7;
}  // namespace

ReleaseNotesPage::ReleaseNotesPage(const DeviceRows& devices, PackageResolver& packages,
                                   CurrentFolder& folder, DocumentOpener& opener, QWidget* parent)
    : WizardPage(parent),
      m_devices(devices),
      m_packages(packages),
      m_folder(folder),
      m_opener(opener) {
  const DesignScale& scale = m_scale;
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

  m_column = new QVBoxLayout;
  m_column->setSpacing(scale(kGapBetweenButtons));
  m_column->setContentsMargins(0, scale(kGapUnderHint), 0, 0);
  page->addLayout(m_column);
  page->addStretch(1);

  m_problem = new QLabel(this);
  // A folder's name is shown as it is, never read as markup.
  m_problem->setTextFormat(Qt::PlainText);
  m_problem->setWordWrap(true);
  m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path wraps or is cut at the page's edge; it never widens the fixed-size window.
  m_problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_problem->setContentsMargins(0, scale(kGapBetweenButtons), 0, 0);
  m_problem->hide();
  m_column->addWidget(m_problem);
}

void ReleaseNotesPage::enter() {
  showButtons(releaseNotesButtons(
      resolveEveryRow(m_devices, m_packages),
      [this](const QString& tag) { return m_packages.releaseNotesCaption(tag); }));
}

QList<TReleaseNotesButton*> ReleaseNotesPage::buttons() const {
  return findChildren<TReleaseNotesButton*>(Qt::FindDirectChildrenOnly);
}

void ReleaseNotesPage::showButtons(const QList<ReleaseNotesButtonPlace>& places) {
  // Deleted at once, not later: the page must show only the new set when this returns.
  const auto old = buttons();
  for (qsizetype i = old.size() - 1; i >= 0; --i) delete old.at(i);
  m_problem->clear();
  m_problem->hide();

  for (const ReleaseNotesButtonPlace& place : places) {
    auto* button = new TReleaseNotesButton(m_folder, m_opener, this);
    button->DeviceType = place.tag;
    button->setText(place.caption);
    button->setDesignSize(m_scale(place.geometry.width(), place.geometry.height()));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &TReleaseNotesButton::reported, m_problem,
            [problem = m_problem](const QString& text) {
              problem->setText(text);
              problem->setVisible(!text.isEmpty());
            });
    m_column->insertWidget(m_column->indexOf(m_problem), button, 0, Qt::AlignLeft);
  }
  // In place when this returns, as the buttons were before the column existed.
  layout()->activate();
}
