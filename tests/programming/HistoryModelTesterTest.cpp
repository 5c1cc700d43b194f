// The history window's model keeps Qt's model rules while it is loaded, filtered, sorted and
// fetched in batches, over a real SQLite history.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <chrono>

#include "programming/HistoryTable.h"
#include "programming/SqliteUpdateHistory.h"

namespace {

using namespace std::chrono_literals;

DeviceResult storedDevice(int n) {
  DeviceResult d;
  d.name = QStringLiteral("Vandrel Marvo %1").arg(n);
  d.serial = QString::number(310000 + n);
  d.driverName = QStringLiteral("tolmu");
  d.deviceIndex = n;
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  d.outcome = n % 3 == 0 ? DeviceOutcome::ProgrammingFailed : DeviceOutcome::Updated;
  d.libraryCode = n % 3 == 0 ? 3 : 0;
  d.afterRestart = AfterRestart::Found;
  d.firmwareAfter = QStringLiteral("1.9.2");
  return d;
}

TEST(HistoryModelRules, HoldWhileTheTableIsLoadedFilteredSortedAndFetched) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  {
    SqliteUpdateHistory history(path);
    // More rows than one fetch brings, so that the view's scrolling fetches more.
    for (int run = 0; run < 30; ++run) {
      QList<DeviceResult> devices;
      for (int n = 0; n < 10; ++n) devices << storedDevice(run * 10 + n);
      history.beginRun(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(run * 60),
                       QStringLiteral("/bench"), {});
      history.endRun(devices);
    }
    ASSERT_TRUE(history.waitUntilWritten(30s));
  }
  {
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tester"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    HistoryModel model;
    // Fatal: a broken rule fails the test where it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The tester's own fetching from inside its reset handler counts as rows inserted during the
    // reset; the test fetches as a view does, once the reset has ended.
    tester.setUseFetchMore(false);

    ASSERT_EQ(model.setDatabase(db), QString());
    EXPECT_GT(model.rowCount(), 0);
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.columnCount(), HistoryModel::kColumnCount);

    ASSERT_EQ(model.setNameOrSerial(QStringLiteral("marvo 1")), QString());
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(model.rowCount(), 111);  // 1, 10 to 19, 100 to 199
    model.sort(HistoryModel::Serial, Qt::AscendingOrder);
    EXPECT_EQ(model.index(0, HistoryModel::Serial).data().toString(), QStringLiteral("310001"));
    ASSERT_EQ(model.setNameOrSerial(QStringLiteral("no such device")), QString());
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(model.setNameOrSerial(QString()), QString());
    model.sort(HistoryModel::Time, Qt::DescendingOrder);
    EXPECT_GT(model.rowCount(), 0);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("tester"));
}

}  // namespace
