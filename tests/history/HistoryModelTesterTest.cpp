// The history window's model keeps Qt's model rules while it is loaded, filtered, sorted and
// fetched page by page on its reading thread, over a real SQLite history.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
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

}  // namespace
