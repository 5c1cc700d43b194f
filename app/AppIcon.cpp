// A chip with a download arrow: the program's icon, drawn rather than shipped as a file.
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double unit = size / 16.0;
  // The chip body with its pins.
  painter.setPen(QPen(QColor(40, 40, 48), unit * 0.6));
  for (int pin = 0; pin < 3; ++pin) {
    const double y = unit * (5.5 + pin * 2.5);
    painter.drawLine(QPointF(unit * 1, y), QPointF(unit * 3, y));
    painter.drawLine(QPointF(unit * 13, y), QPointF(unit * 15, y));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(36, 42, 56));
  painter.drawRoundedRect(QRectF(unit * 3, unit * 3.5, unit * 10, unit * 10.5), unit, unit);
  // A green arrow pointing into the chip: new firmware going in.
  painter.setBrush(QColor(46, 176, 76));
  const QPointF arrow[] = {{unit * 6.5, unit * 1}, {unit * 9.5, unit * 1}, {unit * 9.5, unit * 6},
                           {unit * 12, unit * 6},  {unit * 8, unit * 11},  {unit * 4, unit * 6},
                           {unit * 6.5, unit * 6}};
  painter.drawPolygon(arrow, 7);
  return pixmap;
}

}  // namespace

QIcon programIcon() {
  QIcon icon;
  icon.addPixmap(drawIcon(16));
  icon.addPixmap(drawIcon(32));
  return icon;
}
