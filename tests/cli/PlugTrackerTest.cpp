// watch's bookkeeping of plugs: a device plugged in waits for one run; a failed one runs again
// once re-plugged; one back from its restart within the quiet time, or a twin, is left alone
// with its reason; one unplugged before or during its run is said and not waited for.
#include <gtest/gtest.h>

#include "app/Translations.h"
#include "cli/PlugTracker.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

DeviceRow device(const QString& serial, int32_t index = 0, const QString& driver = u"tolmu"_s) {
  DeviceRow row;
  row.caption = QStringLiteral("Vandrel Marvo");
  row.serial = serial;
  row.index = index;
  row.driverName = driver;
  return row;
}

DeviceResult result(const DeviceRow& row, DeviceOutcome outcome) {
  DeviceResult r;
  r.name = row.caption;
  r.serial = row.serial;
  r.driverName = row.driverName;
  r.deviceIndex = row.index;
  r.outcome = outcome;
  return r;
}

QStringList serials(const QList<DeviceRow>& rows) {
  QStringList list;
  for (const DeviceRow& row : rows) list << row.serial;
  return list;
}

QStringList said(const QList<PlugTracker::Notice>& notices) {
  QStringList texts;
  for (const PlugTracker::Notice& notice : notices)
    texts << QString::fromLatin1(notice.event()) + u": " + notice.text();
  return texts;
}

// A tracker over a clock the test moves; watching begins with `present` attached.
class PlugTrackerTest : public testing::Test {
 protected:
  std::chrono::steady_clock::time_point m_now{};
  PlugTracker m_tracker{[this] { return m_now; }};
  const DeviceRow m_present = device(u"104217"_s, 0, u"tolmi"_s);
  const DeviceRow m_marvo = device(u"310552"_s);

  void SetUp() override { m_tracker.start({m_present}); }
  // Plugged in, run, and the run ends with `outcome` for every device that waited.
  void runWith(DeviceOutcome outcome) {
    QList<DeviceResult> results;
    for (const DeviceRow& row : m_tracker.waiting()) results << result(row, outcome);
    m_tracker.runEnded(results);
  }
};

TEST_F(PlugTrackerTest, APluggedDeviceWaitsForOneRunAndPresentOnesNever) {
  EXPECT_TRUE(m_tracker.update({m_present}).isEmpty());
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
  runWith(DeviceOutcome::Updated);
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  // Still attached after its run: nothing new.
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
}

TEST_F(PlugTrackerTest, AFailedRunIsRepeatedOnceTheDeviceIsPluggedAgainAtOnce) {
  m_tracker.update({m_present, m_marvo});
  runWith(DeviceOutcome::ProgrammingFailed);
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  EXPECT_EQ(said(m_tracker.update({m_present})),
            QStringList{u"unplugged: Unplugged: Vandrel Marvo, serial 310552"_s});
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
}

TEST_F(PlugTrackerTest, BackWithinTheQuietTimeIsTheRestartOnlyOnceAndAfterItAPlug) {
  m_tracker.update({m_present, m_marvo});
  runWith(DeviceOutcome::Updated);
  m_now += PlugTracker::kRestartQuietTime - 1ms;
  m_tracker.update({m_present});
  EXPECT_EQ(said(m_tracker.update({m_present, m_marvo})),
            QStringList{u"ignored: Not programming Vandrel Marvo, serial 310552: it is back from "
                        u"the restart after its update"_s});
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  // Only its first return was the restart: the next is a plug, at once.
  m_tracker.update({m_present});
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
}

TEST_F(PlugTrackerTest, BackAfterTheQuietTimeIsAPlug) {
  m_tracker.update({m_present, m_marvo});
  runWith(DeviceOutcome::Updated);
  m_tracker.update({m_present});
  m_now += PlugTracker::kRestartQuietTime;
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
}

TEST_F(PlugTrackerTest, ATwinIsNotProgrammedNorIsTheDeviceItCameTo) {
  const DeviceRow twin = device(u"310552"_s, 1);
  m_tracker.update({m_present, m_marvo});  // waiting
  EXPECT_EQ(said(m_tracker.update({m_present, m_marvo, twin})),
            QStringList{u"ignored: Not programming Vandrel Marvo, serial 310552: another attached "
                        u"device has the same driver and serial; unplug one of them, then plug "
                        u"the other in again"_s});
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  // The same serial under another driver is another device.
  const DeviceRow other = device(u"310552"_s, 2, u"tolmi"_s);
  m_tracker.update({m_present, m_marvo, twin, other});
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
  EXPECT_EQ(m_tracker.waiting().front().driverName, u"tolmi");
}

TEST_F(PlugTrackerTest, UnpluggedBeforeItsTurnOrDuringTheRunItIsSaidAndNotWaitedFor) {
  m_tracker.update({m_present, m_marvo});
  EXPECT_EQ(said(m_tracker.update({m_present})).size(), 1);
  EXPECT_TRUE(m_tracker.waiting().isEmpty());
  // Pulled during its run: not programmed, so programmed when plugged again, quiet time or not.
  m_tracker.update({m_present, m_marvo});
  runWith(DeviceOutcome::NotAttached);
  EXPECT_EQ(said(m_tracker.update({m_present})).size(), 1);
  EXPECT_TRUE(m_tracker.update({m_present, m_marvo}).isEmpty());
  EXPECT_EQ(serials(m_tracker.waiting()), QStringList{u"310552"_s});
  // A present device unplugged is said too, and plugged again it is new.
  EXPECT_EQ(said(m_tracker.update({m_marvo})),
            QStringList{u"unplugged: Unplugged: Vandrel Marvo, serial 104217"_s});
  m_tracker.update({m_marvo, m_present});
  EXPECT_EQ(serials(m_tracker.waiting()), (QStringList{u"310552"_s, u"104217"_s}));
}

TEST_F(PlugTrackerTest, ItsWordsAreGermanWhereTheLocaleIs) {
  m_tracker.update({m_present, m_marvo});
  runWith(DeviceOutcome::Updated);
  const auto translations = installTranslations(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(said(m_tracker.update({m_present})),
            QStringList{u"unplugged: Getrennt: Vandrel Marvo, Seriennummer 310552"_s});
  EXPECT_EQ(said(m_tracker.update({m_present, m_marvo})),
            QStringList{u"ignored: Vandrel Marvo, Seriennummer 310552, wird nicht programmiert: "
                        u"es meldet sich nach dem Neustart seiner Aktualisierung zurück"_s});
  const DeviceRow twin = device(u"310552"_s, 1);
  EXPECT_TRUE(said(m_tracker.update({m_present, m_marvo, twin}))
                  .value(0)
                  .contains(u"denselben Treiber und dieselbe Seriennummer"));
}

}  // namespace
