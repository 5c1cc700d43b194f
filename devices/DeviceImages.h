// The six 16-pixel pictures of the device list, indexed as GetDeviceImageIndex returns them.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>

constexpr int kDeviceImageCount = 6;

// One picture at `size` x `size` pixels (drawn for 16, scaled cleanly for other sizes), on a
// transparent background, for a list whose background is `backdrop` (light or dark ink). An
// index outside 0..5 gives an empty transparent picture.
QPixmap deviceImagePixmap(int index, int size = 16, const QColor& backdrop = Qt::white);

// The six pictures as icons, each with a 16-pixel and a 32-pixel rendering for dense screens.
QList<QIcon> deviceImages(const QColor& backdrop = Qt::white);
