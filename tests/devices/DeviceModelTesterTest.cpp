// The device model keeps Qt's model rules through what a rebuild and the user do to it, and
// shows the values of its rows as text.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "devices/DeviceModel.h"

namespace {

DeviceRow deviceRow(int n) {
  DeviceRow row;
  row.caption = QStringLiteral("Device %1").arg(n);
  row.index = n - 12;
  row.serial = QString::number(1000 + n);
  row.firmware = QStringLiteral("1.%1.0").arg(n);
  row.driverName = QStringLiteral("tolmu");
  row.channel = n;
  return row;
}

TEST(DeviceModelRules, HoldThroughRebuildsAndSelection) {
  DeviceModel devices;
  // Fatal: a broken rule fails the test where it happens.
  QAbstractItemModelTester tester(&devices, QAbstractItemModelTester::FailureReportingMode::Fatal);

  for (int n = 0; n < 3; ++n) devices.appendRow(deviceRow(n));
  devices.setSelected(1, true);
  devices.setAllSelected(true);
  devices.setAllSelected(false);
  // A rebuild: every row out, new rows in inside the bracket, brackets nested.
  devices.beginUpdate();
  devices.removeAllRows();
  devices.beginUpdate();
  for (int n = 0; n < 5; ++n) devices.appendRow(deviceRow(n));
  devices.endUpdate();
  devices.endUpdate();
  devices.removeAllRows();
  devices.appendRow(deviceRow(7));

  ASSERT_EQ(devices.rowCount(), 1);
  EXPECT_EQ(devices.columnCount(), DeviceModel::ColumnCount);
  EXPECT_EQ(devices.index(0, DeviceModel::IndexColumn).data(), QVariant(QStringLiteral("-5")));
  EXPECT_EQ(devices.index(0, DeviceModel::SerialColumn).data(), QVariant(QStringLiteral("1007")));
}

}  // namespace
