// The history window over a real database: the filter narrows the table, and CSV export writes
// what the table shows, in its columns' order.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "app/HistoryDialog.h"
#include "programming/SqliteUpdateHistory.h"

namespace {

DeviceResult device(const char* name, const char* serial) {
  DeviceResult d;
  d.name = QString::fromUtf8(name);
  d.serial = QString::fromUtf8(serial);
  d.driverName = QStringLiteral("tolmu");
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  d.outcome = DeviceOutcome::Updated;
  d.afterRestart = AfterRestart::Found;
  d.firmwareAfter = QStringLiteral("1.9.2");
  return d;
}

TEST(HistoryDialog, FiltersAndExportsWhatItShows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  {
    SqliteUpdateHistory history(path);
    ASSERT_EQ(
        history.record(
            QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC), QStringLiteral("/bench, left"),
            {device("Vandrel Marvo", "310552"), device("Vandrel USB-CAN \"Light\"", "120388")}),
        QString());
  }
  HistoryDialog dialog(path);
  ASSERT_EQ(dialog.table()->model()->rowCount(), 2);

  dialog.filterEdit()->setText(QStringLiteral("light"));
  ASSERT_EQ(dialog.table()->model()->rowCount(), 1);
  const QString csv = dir.filePath(QStringLiteral("out.csv"));
  ASSERT_EQ(dialog.exportCsv(csv), QString());

  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()),
            QStringLiteral("Time (UTC),Device,Serial,Index,Before,After,Outcome,Code,Package,"
                           "Folder\r\n"
                           "2026-03-01T09:30:00Z,\"Vandrel USB-CAN \"\"Light\"\"\",120388,0,"
                           "1.8.40,1.9.2,updated,0,marvo,\"/bench, left\"\r\n"));
}

TEST(HistoryDialog, ADatabaseThatCannotBeOpenedIsSaidSo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile corrupt(dir.filePath(QStringLiteral("history.sqlite")));
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
  corrupt.write(QByteArray(4096, 'x'));
  corrupt.close();

  HistoryDialog dialog(corrupt.fileName());
  EXPECT_FALSE(dialog.filterEdit()->isEnabled());
  EXPECT_FALSE(dialog.exportCsv(dir.filePath(QStringLiteral("out.csv"))).isEmpty());
}

}  // namespace
