// The simulated bench's changes as device-change messages: every change of the devices is
// reported, firmware waiting to become active and the bench's neighbours in its folder are not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "platform/DeviceChangeSource.h"

namespace {

constexpr char kCompact[] = "[compact]\ndriver = tolmi\ntype = 48\nindex = 0\nserial = 104217\n";

class BenchChanges : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    replace(kCompact);
  }

  // As the simulator and its tool write it: a new file renamed over the bench.
  void replace(const QByteArray& text) {
    QSaveFile file(bench);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    ASSERT_TRUE(file.commit());
  }
  // As an editor may write it: the same file, rewritten.
  void rewrite(const QByteArray& text) {
    QFile file(bench);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  void start() {
    source = std::make_unique<DeviceChangeSource>(
        [this](DeviceChangeMessage& message) {
          EXPECT_EQ(message.subsystem, QStringLiteral("bench"));
          events.push_back(message.event);
        },
        bench);
  }
  // Waits for the count; the changes before the one awaited have been looked at by then.
  void expectEvents(const std::vector<DeviceChangeEvent>& expected) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= expected.size(); }, 10000));
    EXPECT_EQ(events, expected);
  }

  QTemporaryDir dir;
  const QString bench = dir.filePath(QStringLiteral("bench.ini"));
  std::vector<DeviceChangeEvent> events;
  std::unique_ptr<DeviceChangeSource> source;
};

constexpr auto kChanged = DeviceChangeEvent::NodesChanged;

TEST_F(BenchChanges, ReportsEachChangeOfTheDevicesButNotPendingFirmwareOrTheFolder) {
  start();
  replace(QByteArray(kCompact) + "pending = 20 0 5 3\n");  // programmed, not yet active
  QFile lock(bench + QStringLiteral(".lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("x");
  lock.close();
  replace(QByteArray(kCompact) + "  pending = \n");
  replace(QByteArray(kCompact) + "plugged = no\n");  // the one change of the devices
  expectEvents({kChanged});

  replace(QByteArray(kCompact) + "plugged = no\n");                       // the same again
  replace(QByteArray(kCompact) + "plugged = no\nfirmware = 20 0 5 3\n");  // restarted
  expectEvents({kChanged, kChanged});
}

// An edit in place may keep the file's size and, within the clock's step, its times.
TEST_F(BenchChanges, ReportsAnEditInPlaceThatKeepsTheSize) {
  start();
  QByteArray edited(kCompact);
  edited.replace("104217", "104218");
  rewrite(edited);
  expectEvents({kChanged});
  rewrite(kCompact);
  expectEvents({kChanged, kChanged});
}

TEST_F(BenchChanges, ABenchRemovedAndBackIsAChangeAndThenAnArrival) {
  start();
  ASSERT_TRUE(QFile::remove(bench));
  expectEvents({kChanged});
  replace(kCompact);
  expectEvents({kChanged, DeviceChangeEvent::Arrival});
  rewrite("");  // an empty bench is a bench
  expectEvents({kChanged, DeviceChangeEvent::Arrival, kChanged});
}

TEST_F(BenchChanges, ABenchCreatedAfterTheStartArrives) {
  ASSERT_TRUE(QFile::remove(bench));
  start();
  replace(kCompact);
  expectEvents({DeviceChangeEvent::Arrival});
}

}  // namespace
