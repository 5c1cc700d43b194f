// Creating and destroying the release-notes buttons on their page. Their design places them at
// left 8, top 80 + 32 i, 250 x 25 at 96 dpi and the toolkit's 9-point font; a column keeps that
// at that font and moves and grows them with a larger one.
#include "firmware/WidgetReleaseNotesButtons.h"

#include <QApplication>

#include <algorithm>

#include "firmware/ReleaseNotesButton.h"

namespace {
// The font size at which the design's pixel sizes hold, as for the rest of the window.
constexpr double kDesignPointSize = 9.0;
// The design's gaps: under the hint above the buttons (top 80 against its bottom at 48), and
// between two buttons (32 apart, 25 high).
constexpr int kGapUnderHint = 32;
constexpr int kGapBetweenButtons = 7;
constexpr int kDesignLeft = 8;
constexpr int kDesignTop = 80;
}  // namespace

WidgetReleaseNotesButtons::WidgetReleaseNotesButtons(QWidget* page, CurrentFolder& folder,
                                                     DocumentOpener& opener)
    : m_page(page), m_folder(folder), m_opener(opener) {
  const double points = QApplication::font().pointSizeF();
  if (points > 0) m_scale = std::max(1.0, points / kDesignPointSize);

  m_column = new QVBoxLayout;
  m_column->setSpacing(scaled(kGapBetweenButtons));
  if (auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout())) {
    m_column->setContentsMargins(0, scaled(kGapUnderHint), 0, 0);
    int at = pageLayout->count();
    if (at > 0 && pageLayout->itemAt(at - 1)->spacerItem()) --at;
    pageLayout->insertLayout(at, m_column);
  } else {
    Q_ASSERT(!page->layout());
    auto* own = new QVBoxLayout(page);
    own->setContentsMargins(scaled(kDesignLeft), scaled(kDesignTop), scaled(kDesignLeft),
                            scaled(kDesignLeft));
    own->addLayout(m_column);
    own->addStretch(1);
  }

  m_problem = new QLabel(page);
  // A folder's name is shown as it is, never read as markup.
  m_problem->setTextFormat(Qt::PlainText);
  m_problem->setWordWrap(true);
  m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path wraps or is cut at the page's edge; it never widens the fixed-size window.
  m_problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_problem->setContentsMargins(0, scaled(kGapBetweenButtons), 0, 0);
  m_problem->hide();
  m_column->addWidget(m_problem);
}

int WidgetReleaseNotesButtons::scaled(int designPixels) const {
  return qRound(designPixels * m_scale);
}

void WidgetReleaseNotesButtons::removeAllButtons() {
  // Deleted at once, not later: the page must show only the new set when the rebuild returns.
  const auto old = m_page->findChildren<TReleaseNotesButton*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = old.size() - 1; i >= 0; --i) delete old.at(i);
  m_problem->clear();
  m_problem->hide();
}

void WidgetReleaseNotesButtons::addButton(const QString& tag, const QString& caption,
                                          const QRect& geometry) {
  auto* button = new TReleaseNotesButton(m_folder, m_opener, m_page);
  button->DeviceType = tag;
  button->setText(caption);
  button->setDesignSize({scaled(geometry.width()), scaled(geometry.height())});
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QObject::connect(button, &TReleaseNotesButton::reported, m_problem,
                   [problem = m_problem](const QString& text) {
                     problem->setText(text);
                     problem->setVisible(!text.isEmpty());
                   });
  m_column->insertWidget(m_column->indexOf(m_problem), button, 0, Qt::AlignLeft);
  // In place when the rebuild returns, as the buttons were before the column existed.
  if (QLayout* pageLayout = m_page->layout()) pageLayout->activate();
}
