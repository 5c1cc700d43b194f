// The caption's own extent plus a narrow margin decides when the button grows beyond its design.
#include "app/FittedButton.h"

#include <QMenu>
#include <QStyle>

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
  int width = metrics.horizontalAdvance(caption) + margin;
  // A menu's arrow is drawn beside the caption, not over it.
  if (menu()) width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
  return m_designSize.expandedTo(QSize(width, metrics.height() + margin));
}

QSize FittedButton::minimumSizeHint() const { return sizeHint(); }
