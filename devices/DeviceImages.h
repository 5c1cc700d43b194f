// The six 16-pixel pictures of the device list, indexed as GetDeviceImageIndex returns them.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

constexpr int kDeviceImageCount = 6;

// One picture at `size` x `size` pixels (drawn for 16, scaled cleanly for other sizes), on a
// transparent background. An index outside 0..5 gives an empty transparent picture.
QPixmap deviceImagePixmap(int index, int size = 16);

// The six pictures as icons, each with a 16-pixel and a 32-pixel rendering for dense screens.
QList<QIcon> deviceImages();
