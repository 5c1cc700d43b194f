// The table of devices that list, watch and the question before a run show: one line per device
// below the column titles, each column as wide as its widest title or entry.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "devices/DeviceRow.h"

// A device of the table, with the folder of its package ("" when none fits).
struct ListedDevice {
  DeviceRow row;
  QString package;
};

// The column titles, then a line per device, made safe for a terminal.
QStringList deviceTable(const QList<ListedDevice>& devices);
