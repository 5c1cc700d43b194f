// Colours that follow the palette: the log's text colour for the log's background, and the
// contrast ratio that decides it.
#pragma once

#include <QColor>

// The contrast ratio of two colours as the web accessibility guidelines define it: 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

// Navy on a light background, as the log has always been; a light blue where navy would not be
// readable (a dark theme).
QColor logTextColour(const QColor& base);
