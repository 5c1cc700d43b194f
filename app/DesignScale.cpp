// Design sizes in pixels at 96 dpi, scaled by the user's font size.
#include "app/DesignScale.h"

#include <QApplication>
#include <QtMath>

namespace {
// The size of the toolkit's own default font, at which the design sizes hold.
constexpr double kDesignPointSize = 9.0;
// Points per pixel at 96 dpi.
constexpr double kPointsPerPixel = 0.75;
}  // namespace

DesignScale::DesignScale() {
  const double points = QApplication::font().pointSizeF();
  if (points > 0) m_factor = std::max(1.0, points / kDesignPointSize);
}

int DesignScale::operator()(int designPixels) const { return qRound(designPixels * m_factor); }

QSize DesignScale::operator()(int designWidth, int designHeight) const {
  return {(*this)(designWidth), (*this)(designHeight)};
}

QFont DesignScale::font(const QString& family, int designPixels, bool bold) const {
  QFont result(family);
  result.setPointSizeF(designPixels * kPointsPerPixel * m_factor);
  result.setBold(bold);
  return result;
}
