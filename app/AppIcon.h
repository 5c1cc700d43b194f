// The program's icon, drawn at 32 and 16 pixels.
#pragma once

#include <QIcon>

QIcon programIcon();
