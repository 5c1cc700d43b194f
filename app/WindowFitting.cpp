// Measuring the window against the screen's work area, and giving way where it is too small.
#include "app/WindowFitting.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>

#include <algorithm>

namespace {

// The layout and every layout nested in it measure their items afresh.
void invalidateLayouts(QLayout* layout) {
  layout->invalidate();
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layout->itemAt(i)->layout()) invalidateLayouts(inner);
}

}  // namespace

WindowFitting::WindowFitting(QWidget& window, QStackedWidget& pages, QSize designed,
                             const WizardPage::Yielding& yielding)
    : QObject(&window),
      m_window(window),
      m_pages(pages),
      m_designed(designed),
      m_wrapping(yielding.wrapping) {
  for (QWidget* view : yielding.shorter) m_heightGivers.push_back({view, view->minimumHeight()});
  for (QWidget* bar : yielding.narrower) m_widthGivers.push_back({bar, bar->minimumWidth()});
  m_window.installEventFilter(this);
  for (WizardPage* page : wizardPages()) page->holdBackSize(page != m_pages.currentWidget());
  connect(&m_pages, &QStackedWidget::currentChanged, this, [this] {
    if (!m_everyPage) fitEveryPage();
  });
}

QList<WizardPage*> WindowFitting::wizardPages() const {
  QList<WizardPage*> result;
  for (int i = 0; i < m_pages.count(); ++i)
    if (auto* page = qobject_cast<WizardPage*>(m_pages.widget(i))) result += page;
  return result;
}

// The window's least size now. A page that is not showing does not hear of a new size of one of
// its controls, so every page is measured again.
QSize WindowFitting::minimumSizeNow() {
  for (int i = 0; i < m_pages.count(); ++i) {
    invalidateLayouts(m_pages.widget(i)->layout());
    m_pages.widget(i)->updateGeometry();
  }
  m_pages.layout()->invalidate();
  m_pages.updateGeometry();
  invalidateLayouts(m_window.layout());
  return m_window.layout()->minimumSize();
}

// A label measures its text afresh after each change of its wrapping, so it is told only what
// it does not do already.
void WindowFitting::setWrapping(bool wrap) {
  for (QLabel* label : std::as_const(m_wrapping))
    if (label->wordWrap() != wrap) label->setWordWrap(wrap);
}

void WindowFitting::fit() {
  setWrapping(false);
  for (const Designed& giver : m_heightGivers) giver.widget->setMinimumHeight(giver.extent);
  for (const Designed& giver : m_widthGivers) giver.widget->setFixedWidth(giver.extent);
  const QSize needed = m_designed.expandedTo(minimumSizeNow());
  QSize size = needed;
  if (QScreen* screen = m_window.screen())
    size = size.boundedTo(screen->availableGeometry().size() - frameAllowance());

  // The window fits as it is: nothing gives way (and nothing has changed to be measured again).
  if (size == needed) {
    m_window.setFixedSize(size);
    return;
  }

  // Too narrow: the labels that may wrap do, and the bars give up width, down to half of it.
  // Buttons and captions keep theirs.
  setWrapping(size.width() < needed.width());
  if (const int excess = minimumSizeNow().width() - size.width(); excess > 0) {
    for (const Designed& giver : m_widthGivers)
      giver.widget->setFixedWidth(std::max(giver.extent / 2, giver.extent - excess));
  }
  // Too short: the views give up height, down to a few lines.
  if (const int excess = minimumSizeNow().height() - size.height(); excess > 0) {
    for (const Designed& giver : m_heightGivers) {
      const int least = 4 * giver.widget->fontMetrics().lineSpacing();
      const int height = giver.widget->minimumHeight();
      giver.widget->setMinimumHeight(std::min(height, std::max(least, height - excess)));
    }
  }
  m_window.setFixedSize(size);
}

// What the window manager adds around the window. Until it has framed the window the frame reads
// as nothing; then the style's title bar and borders stand in for it, so that the framed window
// fits the screen from the start rather than its inside alone.
QSize WindowFitting::frameAllowance() const {
  if (const QSize frame = measuredFrame(); !frame.isNull()) return frame;
  const QStyle* style = m_window.style();
  const int border = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &m_window);
  return {2 * border,
          style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &m_window) + 2 * border};
}

QSize WindowFitting::measuredFrame() const {
  return m_window.frameGeometry().size() - m_window.size();
}

void WindowFitting::place() {
  if (QScreen* screen = m_window.screen()) {
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(), m_window.size() + frameAllowance());
    frame.moveCenter(available.center());
    // The title bar stays on the screen, where the window can be moved by it.
    frame.moveTopLeft(
        {std::max(frame.left(), available.left()), std::max(frame.top(), available.top())});
    m_window.move(frame.topLeft());
  }
}

void WindowFitting::fitAndPlaceShown() {
  m_shown = true;
  fit();
  place();
}

void WindowFitting::fitEveryPage() {
  m_everyPage = true;
  for (WizardPage* page : wizardPages()) page->holdBackSize(false);
  const QSize before = m_window.size();
  fit();
  if (m_shown && m_window.size() != before) place();
}

bool WindowFitting::eventFilter(QObject* watched, QEvent* event) {
  // Once framed and active, the real frame is known: where it differs from the allowance, the
  // window is fitted and placed once more.
  if (watched == &m_window && event->type() == QEvent::WindowActivate && m_shown && !m_framed) {
    if (!measuredFrame().isNull()) {
      m_framed = true;
      const QSize allowed = m_window.size();
      fit();
      const QScreen* screen = m_window.screen();
      if (m_window.size() != allowed ||
          (screen && !screen->availableGeometry().contains(m_window.frameGeometry())))
        place();
    }
  }
  return QObject::eventFilter(watched, event);
}
