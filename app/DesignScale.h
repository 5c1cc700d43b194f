// The window's sizes are designed for 96 dpi and the toolkit's default 9-point font; this scales
// them, and the fonts, with the user's font size, so that a larger font grows the window.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class DesignScale {
 public:
  // From the application's font: 1 at 9 points.
  DesignScale();

  int operator()(int designPixels) const;
  QSize operator()(int designWidth, int designHeight) const;
  // A font of `designPixels` at 96 dpi and the default font size, in points.
  QFont font(const QString& family, int designPixels, bool bold = false) const;

 private:
  double m_factor = 1.0;
};
