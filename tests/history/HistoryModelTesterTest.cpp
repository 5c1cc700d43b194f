// The history window's model keeps Qt's model rules while it is loaded, filtered, sorted and
// fetched page by page on its reading thread, over a real SQLite history; and while runs are
// stored between its pages and pages it no longer keeps are read again.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>

#include "history/HistoryModel.h"
#include "history/JournalledHistory.h"
#include "mocks/WaitFor.h"

namespace {

using namespace std::chrono_literals;

DeviceResult testerDevice(int n) {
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

// Until the model's latest read has answered.
bool readAnswered(const HistoryModel& model) {
  return waitFor([&] { return !model.isLoading(); }, 30s);
}

// Every page, as a view that scrolls to the end fetches them.
bool fetchEveryPage(HistoryModel& model) {
  while (model.canFetchMore({})) {
    model.fetchMore({});
    if (!readAnswered(model)) return false;
  }
  return true;
}

TEST(HistoryModelRules, HoldWhileTheTableIsLoadedFilteredSortedAndFetched) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  {
    JournalledHistory history(StoreAddress::parse(path), dir.filePath(QStringLiteral("journal")));
    // More rows than one page holds, so that scrolling fetches more.
    for (int run = 0; run < 30; ++run) {
      QList<DeviceResult> devices;
      for (int n = 0; n < 10; ++n) devices << testerDevice(run * 10 + n);
      history.beginRun(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(run * 60),
                       QStringLiteral("/bench"), {});
      history.endRun(devices);
    }
    ASSERT_TRUE(history.waitUntilWritten(30s));
  }
  HistoryModel model;
  // Fatal: a broken rule fails the test where it happens.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The tester's own fetching from inside its reset handler counts as rows inserted during the
  // reset; the test fetches as a view does, once the reset has ended.
  tester.setUseFetchMore(false);

  model.setStore(StoreAddress::parse(path));
  ASSERT_TRUE(readAnswered(model));
  EXPECT_GT(model.rowCount(), 0);
  ASSERT_TRUE(fetchEveryPage(model));
  EXPECT_EQ(model.rowCount(), 300);
  EXPECT_EQ(model.columnCount(), HistoryModel::kColumnCount);

  model.setNameOrSerial(QStringLiteral("marvo 1"));
  ASSERT_TRUE(readAnswered(model));
  ASSERT_TRUE(fetchEveryPage(model));
  EXPECT_EQ(model.rowCount(), 111);  // 1, 10 to 19, 100 to 199
  model.sort(HistoryModel::Serial, Qt::AscendingOrder);
  ASSERT_TRUE(readAnswered(model));
  EXPECT_EQ(model.index(0, HistoryModel::Serial).data().toString(), QStringLiteral("310001"));
  model.setNameOrSerial(QStringLiteral("no such device"));
  ASSERT_TRUE(readAnswered(model));
  EXPECT_EQ(model.rowCount(), 0);
  model.setNameOrSerial(QString());
  model.sort(HistoryModel::Time, Qt::DescendingOrder);
  ASSERT_TRUE(readAnswered(model));
  EXPECT_GT(model.rowCount(), 0);
}

// Each page follows the last row of the one before: runs stored while the table is read neither
// repeat a row nor hide one, and a page dropped from the few kept is read again as it was.
TEST(HistoryModelRules, HoldWithRunsStoredBetweenPagesAndPagesReadAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  JournalledHistory history(StoreAddress::parse(path), dir.filePath(QStringLiteral("journal")));
  const auto storeRun = [&](int run) {
    QList<DeviceResult> devices;
    for (int n = 0; n < HistoryModel::kPageSize; ++n)
      devices << testerDevice(run * HistoryModel::kPageSize + n);
    history.beginRun(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(run * 60),
                     QStringLiteral("/bench"), {});
    history.endRun(devices);
    return history.waitUntilWritten(30s);
  };
  // Enough pages that the table grows by more than one at a time.
  int runs = 20;
  for (int run = 0; run < runs; ++run) ASSERT_TRUE(storeRun(run));

  HistoryModel model;
  model.setCachedPages(2);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  tester.setUseFetchMore(false);
  for (const int column : {int(HistoryModel::Time), int(HistoryModel::Serial)}) {
    model.sort(column, Qt::DescendingOrder);
    model.setStore(StoreAddress::parse(path));
    ASSERT_TRUE(readAnswered(model));
    ASSERT_EQ(model.rowCount(), HistoryModel::kPageSize);
    model.fetchMore({});
    ASSERT_TRUE(readAnswered(model));
    const QModelIndex second = model.index(HistoryModel::kPageSize, HistoryModel::Serial);
    const QString secondSerial = second.data().toString();
    ASSERT_FALSE(secondSerial.isEmpty());
    // Newer rows, ahead of the rows read, while the table is read.
    ASSERT_TRUE(storeRun(100 + column));
    ASSERT_TRUE(fetchEveryPage(model));
    EXPECT_EQ(model.rowCount(), runs++ * HistoryModel::kPageSize);
    // The second page is no longer kept: asked for, it is read again.
    QSignalSpy changed(&model, &HistoryModel::dataChanged);
    EXPECT_FALSE(second.data().isValid());
    ASSERT_TRUE(waitFor([&] { return second.data().isValid(); }, 30s));
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(second.data().toString(), secondSerial);
    QSet<QString> serials;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex item = model.index(row, HistoryModel::Serial);
      if (!item.data().isValid()) {
        ASSERT_TRUE(waitFor([&] { return item.data().isValid(); }, 30s)) << row;
      }
      serials.insert(item.data().toString());
    }
    // Each row once; what was stored after the first page is not among them.
    EXPECT_EQ(serials.size(), model.rowCount());
    EXPECT_FALSE(
        serials.contains(QString::number(310000 + (100 + column) * HistoryModel::kPageSize)));
  }
}

}  // namespace
