// Column widths from the translated titles and the devices' texts.
#include "cli/DeviceTable.h"

#include <algorithm>
#include <array>

#include "cli/TerminalText.h"
#include "cli/UpdateCommand.h"

namespace {

// Lays the devices out as aligned text. The titles go in as the first row of cells, so one pass
// over the rows measures titles and entries alike, and a second formats each row with the widths
// found. Device texts pass through forTerminal before they are measured, so padding fits what is
// printed.
constexpr int kColumns = 6;
using Cells = std::array<QString, kColumns>;
// The narrowest each column is, so that short entries keep their familiar places; the device's
// name, last, is not padded.
constexpr std::array<qsizetype, kColumns> kMinimumWidths = {5, 8, 10, 6, 10, 0};

Cells cellsOf(const ListedDevice& device) {
  const DeviceRow& row = device.row;
  return {QString::number(row.index),
          forTerminal(row.serial),
          forTerminal(row.firmware),
          forTerminal(row.driverName),
          device.package.isEmpty() ? UpdateCommand::tr("(none)") : forTerminal(device.package),
          forTerminal(row.caption)};
}

QString line(const Cells& cells, const std::array<qsizetype, kColumns>& widths) {
  // Padded on the left, so that the digits line up: 7 in a width of 5 gets four spaces before it.
  QString text = cells[0].rightJustified(widths[0]);
  for (int column = 1; column < kColumns - 1; ++column)
    text += QStringLiteral("  ") + cells[column].leftJustified(widths[column]);
  return text + QStringLiteral("  ") + cells[kColumns - 1];
}

}  // namespace

QStringList deviceTable(const QList<ListedDevice>& devices) {
  QList<Cells> rows;
  rows.reserve(devices.size() + 1);
  rows.append({UpdateCommand::tr("INDEX"), UpdateCommand::tr("SERIAL"),
               UpdateCommand::tr("FIRMWARE"), UpdateCommand::tr("DRIVER"),
               UpdateCommand::tr("PACKAGE"), UpdateCommand::tr("DEVICE")});
  for (const ListedDevice& device : devices) rows.append(cellsOf(device));
  // The minimums can only grow: a 12-character serial takes its column from 8 to 12, one of 6
  // leaves it at 8.
  std::array<qsizetype, kColumns> widths = kMinimumWidths;
  for (const Cells& cells : rows)
    for (int column = 0; column < kColumns - 1; ++column)
      widths[column] = std::max(widths[column], cells[column].size());
  QStringList lines;
  lines.reserve(rows.size());
  for (const Cells& cells : rows) lines.append(line(cells, widths));
  return lines;
}
