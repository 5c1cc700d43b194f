// Log colours chosen by contrast with the palette's base colour.
#include "app/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace {

double relativeLuminance(const QColor& colour) {
  auto channel = [](double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
         0.0722 * channel(rgb.blueF());
}

// The smallest ratio that the guidelines ask of normal text.
constexpr double kReadable = 4.5;

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
  const double a = relativeLuminance(first);
  const double b = relativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor logTextColour(const QColor& base) {
  const QColor navy(0, 0, 128);
  if (contrastRatio(navy, base) >= kReadable) return navy;
  const QColor lightBlue(0x8c, 0xb4, 0xff);
  if (contrastRatio(lightBlue, base) >= kReadable) return lightBlue;
  // A middle grey base suits neither: black or white, whichever reads better.
  return contrastRatio(Qt::black, base) >= contrastRatio(Qt::white, base) ? QColor(Qt::black)
                                                                          : QColor(Qt::white);
}
