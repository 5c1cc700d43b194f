// A page's size, held back while the window is fitted from another page.
#include "app/WizardPage.h"

void WizardPage::holdBackSize(bool held) {
  if (m_sizeHeldBack == held) return;
  m_sizeHeldBack = held;
  updateGeometry();
}

QSize WizardPage::sizeHint() const { return m_sizeHeldBack ? QSize(0, 0) : QWidget::sizeHint(); }

QSize WizardPage::minimumSizeHint() const {
  return m_sizeHeldBack ? QSize(0, 0) : QWidget::minimumSizeHint();
}

bool WizardPage::hasHeightForWidth() const {
  return !m_sizeHeldBack && QWidget::hasHeightForWidth();
}

int WizardPage::heightForWidth(int width) const {
  return m_sizeHeldBack ? -1 : QWidget::heightForWidth(width);
}
