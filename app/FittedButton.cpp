// The caption's own extent plus a narrow margin decides when the button grows beyond its design.
#include "app/FittedButton.h"

FittedButton::FittedButton(const QString& text, const QSize& designSize, QWidget* parent)
    : QPushButton(text, parent), m_designSize(designSize) {
  setAutoDefault(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FittedButton::sizeHint() const {
  QString caption = text();
  caption.remove(QLatin1Char('&'));  // the mnemonic marker takes no room
  const QFontMetrics metrics = fontMetrics();
  // Room for the frame on either side: the caption may come close to it, not under it.
  const int margin = metrics.height() / 4;
  return m_designSize.expandedTo(
      QSize(metrics.horizontalAdvance(caption) + margin, metrics.height() + margin));
}

QSize FittedButton::minimumSizeHint() const { return sizeHint(); }
