// The last steps before a device is written, over the real device-list rebuild and a driver
// library whose devices can be swapped: a device that is no longer the one chosen is not
// written, a stop that came at any moment before a programming call prevents it, the output of
// a call loses no character, and the run goes back to a working folder whose name is not text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "devices/DeviceListRebuild.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/RecordingFlashLibraries.h"
#include "mocks/TextlessFolder.h"
#include "platform/TerminationSignals.h"
#include "programming/ProgressLog.h"
#include "programming/UpdateEngine.h"

namespace {

using testing::_;
using Strings = std::vector<std::string>;

// Every device has a package in the working folder, or in `subfolder` when it is set.
class FixedResolver : public PackageResolver {
 public:
  explicit FixedResolver(CurrentFolder& folder) : m_folder(folder) {}
  QString resolve(const DeviceRow& row) override {
    whileResolving(row.index);
    return QStringLiteral("currentdir");
  }
  bool apply(const DeviceRow&, const QString&) override {
    if (!subfolder.isEmpty()) m_folder.set(subfolder);
    return true;
  }
  QString releaseNotesCaption(const QString& tag) const override { return tag; }
  QString subfolder;
  std::function<void(int)> whileResolving = [](int) {};

 private:
  CurrentFolder& m_folder;
};

// Two newer-family devices at indexes 0 and 1, read into the list as the wizard and the command
// line read them before the devices are chosen. Programming records the serial of the device
// that is at the index when the call is made: the device actually written.
class WritePathRun {
 public:
  explicit WritePathRun(CurrentFolder* realFolder = nullptr, int devices = 2)
      : resolver(realFolder ? *realFolder : fakeFolder),
        engine(rebuild, list, {libraries, libraries}, resolver,
               realFolder ? *realFolder : fakeFolder, tones, services.services()) {
    driver.devices = {{"tolmi", 0, "Vandrel Marvo", 310552},
                      {"tolmi", 1, "Vandrel Marvo", 104217},
                      {"tolmi", 2, "Vandrel Marvo", 208841}};
    driver.devices.resize(static_cast<size_t>(devices));
    rebuild.UpdateDeviceList();
    for (int i = 0; i < devices; ++i) chosen.append(list.row(i));
    // Every device is of the newer family: the calls below are its library's.
    libraries.program = [this](int32_t index) {
      whileProgramming(index);
      record("write " + std::to_string(serialAt(index)));
      PrintfCallback(output.c_str());
      return 0;
    };
    libraries.restart = [this](int32_t i) {
      record("restart " + std::to_string(i));
      return 0;
    };
    QObject::connect(&engine, &UpdateEngine::statusChanged,
                     [this](const QString& text) { lastStatus = text; });
    QObject::connect(&engine, &UpdateEngine::output, [this](const QString& text) { log += text; });
    QObject::connect(&engine, &UpdateEngine::ownLine,
                     [this](const QString& line) { log += u'[' + line + u"]\n"; });
  }

  void run() { ASSERT_EQ(engine.run(chosen), UpdateEngine::Start::Ran); }

  // Each device's stored outcome; "programmed" for one whose programming call succeeded,
  // whatever it reports after its restart.
  Strings outcomes() const {
    Strings keys;
    for (const DeviceResult& device : engine.results().devices())
      keys.push_back(device.programmed() ? "programmed" : device.outcomeKey().toStdString());
    return keys;
  }
  Strings recorded() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  int32_t serialAt(int32_t index) const {
    for (const FakeDriverLibrary::Device& device : driver.devices)
      if (device.index == index) return device.serial;
    return -1;
  }

  FakeDriverLibrary driver;
  FakeDeviceListView list;
  FakeScreenCursor cursor;
  DeviceListRebuild rebuild{driver, list, cursor, DeviceFamilies::builtIn()};
  RecordingFlashLibraries libraries;
  FakeCurrentFolder fakeFolder;
  FixedResolver resolver;
  FakeTones tones;
  FakeRunServices services;
  UpdateEngine engine;
  QList<DeviceRow> chosen;
  std::function<void(int)> whileProgramming = [](int) {};
  std::string output = "ok\n";
  QString lastStatus;
  QString log;

 private:
  void record(const std::string& call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
  }
  mutable std::mutex m_mutex;
  Strings m_calls;
};

struct SwapCase {
  const char* name;
  std::function<void(WritePathRun&)> beforeRun;  // after the devices were read and chosen
  std::function<void(WritePathRun&, int)> whileProgramming;
  Strings calls;
  Strings outcomes;
  int enumerations;  // of the driver library during the run, the rebuild at its end included
  int devices = 2;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

// Another device plugged in where the chosen one was: the simulated bench as a test can set it.
void swapIn(WritePathRun& r, int index, int32_t serial) {
  for (FakeDriverLibrary::Device& device : r.driver.devices)
    if (device.index == index) device.serial = serial;
  r.rebuild.noteDeviceChange();
}

class DeviceSwap : public testing::TestWithParam<SwapCase> {};

TEST_P(DeviceSwap, OnlyTheChosenDeviceIsWrittenAndEveryChosenDeviceIsRestarted) {
  const SwapCase& c = GetParam();
  WritePathRun r(nullptr, c.devices);
  if (c.beforeRun) c.beforeRun(r);
  if (c.whileProgramming) r.whileProgramming = [&](int index) { c.whileProgramming(r, index); };
  const int enumerationsBefore = r.driver.initialisations;

  r.run();

  EXPECT_EQ(r.recorded(), c.calls);
  EXPECT_EQ(r.outcomes(), c.outcomes);
  EXPECT_EQ(r.driver.initialisations - enumerationsBefore, c.enumerations);
  const bool allWritten =
      std::all_of(c.outcomes.begin(), c.outcomes.end(), [](auto& o) { return o == "programmed"; });
  EXPECT_EQ(r.lastStatus, allWritten ? QStringLiteral("Success!") : QStringLiteral("Failure!"));
}

const Strings kBothWritten = {"write 310552", "write 104217", "restart 0", "restart 1"};
const Strings kThreeRestarted = {"restart 0", "restart 1", "restart 2"};

// The device at `index` unplugged and plugged in again at `newIndex`.
void moveTo(WritePathRun& r, int index, int newIndex) {
  for (FakeDriverLibrary::Device& device : r.driver.devices)
    if (device.index == index) device.index = newIndex;
  r.rebuild.noteDeviceChange();
}

Strings written(Strings writes) {
  writes.insert(writes.end(), kThreeRestarted.begin(), kThreeRestarted.end());
  return writes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceSwap,
    testing::Values(
        // Without a device change the driver library is read only by the rebuild at the end.
        SwapCase{"NoChange", {}, {}, kBothWritten, {"programmed", "programmed"}, 1},
        SwapCase{"ChangeNotedSameDevices",
                 [](WritePathRun& r) { r.rebuild.noteDeviceChange(); },
                 {},
                 kBothWritten,
                 {"programmed", "programmed"},
                 2},
        // While the command line's question waited, another device took the first one's index.
        SwapCase{"SwappedBeforeTheRun",
                 [](WritePathRun& r) { swapIn(r, 0, 310999); },
                 {},
                 {"restart 0", "restart 1"},
                 {"not-attached", "earlier-device-failed"},
                 2},
        SwapCase{"SwappedWhileTheFirstIsWritten",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index == 0) swapIn(r, 1, 310999);
                 },
                 {"write 310552", "restart 0", "restart 1"},
                 {"programmed", "not-attached"},
                 2},
        SwapCase{"UnpluggedWhileTheFirstIsWritten",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index != 0) return;
                   r.driver.devices.pop_back();
                   r.rebuild.noteDeviceChange();
                 },
                 {"write 310552", "restart 0", "restart 1"},
                 {"programmed", "not-attached"},
                 2},
        // The one read before the second device confirms the third too: it is not written on
        // the strength of the read it was chosen from.
        SwapCase{"ThirdSwappedBeforeTheRun",
                 [](WritePathRun& r) { swapIn(r, 2, 310999); },
                 {},
                 written({"write 310552", "write 104217"}),
                 {"programmed", "programmed", "not-attached"},
                 2,
                 3},
        SwapCase{"ThirdSwappedWhileTheFirstIsWritten",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index == 0) swapIn(r, 2, 310999);
                 },
                 written({"write 310552", "write 104217"}),
                 {"programmed", "programmed", "not-attached"},
                 2,
                 3},
        // A change already confirmed by the read before the second device does not hide one
        // that comes while the second is written.
        SwapCase{"ThirdSwappedWhileTheSecondIsWritten",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index == 0) r.rebuild.noteDeviceChange();
                   if (index == 1) swapIn(r, 2, 310999);
                 },
                 written({"write 310552", "write 104217"}),
                 {"programmed", "programmed", "not-attached"},
                 3,
                 3},
        // Unplugged and plugged in again before its turn: the same device at its index.
        SwapCase{"SwappedBack",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index != 0) return;
                   swapIn(r, 2, 310999);
                   swapIn(r, 2, 208841);
                 },
                 written({"write 310552", "write 104217", "write 208841"}),
                 {"programmed", "programmed", "programmed"},
                 2,
                 3},
        // Back, but at another index: not where it was chosen, so not written there.
        SwapCase{"ReplugedAtAnotherIndex",
                 {},
                 [](WritePathRun& r, int index) {
                   if (index == 0) moveTo(r, 1, 3);
                 },
                 {"write 310552", "restart 0", "restart 1"},
                 {"programmed", "not-attached"},
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A change that comes while the devices are read again is not taken as confirmed by that read:
// the read before the second device still sees the third, which is gone by the time it is
// counted.
TEST(DeviceSwapDuringTheRead, IsConfirmedByAReadOfItsOwn) {
  WritePathRun r(nullptr, 3);
  r.whileProgramming = [&r](int index) {
    if (index == 0) {
      r.rebuild.noteDeviceChange();
      r.driver.onInitialise = [&r] {
        r.driver.onInitialise = nullptr;
        r.rebuild.noteDeviceChange();
      };
    }
    if (index == 1) r.driver.devices[2].serial = 310999;  // the change counted during the read
  };

  r.run();

  EXPECT_EQ(r.recorded(), written({"write 310552", "write 104217"}));
  EXPECT_EQ(r.outcomes(), (Strings{"programmed", "programmed", "not-attached"}));
}

TEST(DeviceSwapResult, SaysWhichIndexNoLongerHoldsTheChosenDevice) {
  WritePathRun r;
  swapIn(r, 0, 310999);

  r.run();

  const QStringList lines = r.log.split(u'\n').filter(QStringLiteral("310552"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
    return line.endsWith(u"not programmed: it is no longer attached at index 0]");
  })) << r.log.toStdString();
  EXPECT_FALSE(r.log.contains(QStringLiteral("== Vandrel Marvo, serial 310552 ==")));
  EXPECT_EQ(r.services.history.runs.size(), 1);
  EXPECT_EQ(r.tones.played.size(), 2U);  // the device's failure and the run's
}

TEST(DeviceListRead, ReadingAgainLeavesTheShownListAsItIs) {
  WritePathRun r;
  const std::vector<FakeDeviceListView::Entry> shown = r.list.entries;
  const QStringList cursorBefore = r.cursor.history;
  const quint64 shownAt = r.rebuild.shownListGeneration();
  swapIn(r, 1, 310999);
  ASSERT_EQ(r.rebuild.changeGeneration(), shownAt + 1);

  const QList<DeviceRow> attached = r.rebuild.readAttachedDevices();

  ASSERT_EQ(attached.size(), 2);
  EXPECT_EQ(attached[1].serial, QStringLiteral("310999"));
  EXPECT_EQ(attached[1].index, 1);
  // A read is no rebuild: the count stays for every other reader, and the list is as it was.
  EXPECT_EQ(r.rebuild.changeGeneration(), shownAt + 1);
  EXPECT_EQ(r.rebuild.shownListGeneration(), shownAt);
  ASSERT_EQ(r.list.entries.size(), shown.size());
  EXPECT_EQ(r.list.entries[1].row.serial, QStringLiteral("104217"));
  EXPECT_EQ(r.cursor.history, cursorBefore);
  // While a run holds the list, a change is counted and the list stays.
  r.rebuild.setDoNotUpdateList(true);
  r.rebuild.noteDeviceChange();
  r.rebuild.UpdateDeviceList();
  EXPECT_EQ(r.rebuild.changeGeneration(), shownAt + 2);
  EXPECT_EQ(r.rebuild.shownListGeneration(), shownAt);
  EXPECT_EQ(r.list.entries[1].row.serial, QStringLiteral("104217"));
  // A rebuild shows the devices of its own generation.
  r.rebuild.setDoNotUpdateList(false);
  r.rebuild.UpdateDeviceList();
  EXPECT_EQ(r.rebuild.shownListGeneration(), shownAt + 2);
}

// A signal at any moment before a programming call keeps that call from being made, although
// the run handles no event between the calls; the device being written is finished.
struct StopCase {
  const char* name;
  int signal;
  enum { RegisteringCallbacks, ResolvingSecond, WritingFirst, StartingSecondWorker } when;
  Strings calls;
  Strings outcomes;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopBeforeWrite : public testing::TestWithParam<StopCase> {};

TEST_P(StopBeforeWrite, PreventsTheNextProgrammingCall) {
  const StopCase& c = GetParam();
  WritePathRun r;
  TerminationSignals caught;
  QObject::connect(&caught, &TerminationSignals::received, &r.engine,
                   [&r] { r.engine.stopAfterCurrentDevice(); });
  r.engine.setPendingStopDelivery([&caught] { caught.deliverPending(); },
                                  &TerminationSignals::stopSignalled);
  int stopRequests = 0;
  QObject::connect(&r.engine, &UpdateEngine::stopRequested, [&] { ++stopRequests; });
  const int signal = c.signal;
  if (c.when == StopCase::RegisteringCallbacks)
    // While the first library (the newer one) registers its callback.
    r.libraries.registered = [signal, first = true](printf_callback_t) mutable {
      if (std::exchange(first, false)) std::raise(signal);
      return 0;
    };
  if (c.when == StopCase::ResolvingSecond)
    r.resolver.whileResolving = [signal](int index) {
      if (index == 1) std::raise(signal);
    };
  // After the run's own look, while the worker that would make the call is being started:
  // a signal, or a stop asked for on the UI thread (0) such as the window's close.
  int workers = 0;
  if (c.when == StopCase::StartingSecondWorker)
    QObject::connect(&r.engine, &UpdateEngine::workerStarting, [&r, &workers, signal] {
      if (++workers != 2) return;
      if (signal == 0)
        r.engine.stopAfterCurrentDevice();
      else
        std::raise(signal);
    });
  if (c.when == StopCase::WritingFirst)
    r.whileProgramming = [signal](int index) {
      // From the worker thread, as a signal may come to any thread.
      if (index == 0) ::kill(::getpid(), signal);
    };

  r.run();
  r.engine.setPendingStopDelivery({});

  EXPECT_EQ(r.recorded(), c.calls);
  EXPECT_EQ(r.outcomes(), c.outcomes);
  EXPECT_EQ(stopRequests, 1);
  EXPECT_EQ(r.lastStatus, QStringLiteral("Failure!"));
}

INSTANTIATE_TEST_SUITE_P(Moments, StopBeforeWrite,
                         testing::Values(StopCase{"SigintWhileRegisteringCallbacks",
                                                  SIGINT,
                                                  StopCase::RegisteringCallbacks,
                                                  {"restart 0", "restart 1"},
                                                  {"stopped", "stopped"}},
                                         StopCase{"SigtermBetweenFirstEndAndSecondCall",
                                                  SIGTERM,
                                                  StopCase::ResolvingSecond,
                                                  {"write 310552", "restart 0", "restart 1"},
                                                  {"programmed", "stopped"}},
                                         StopCase{"SighupWhileTheFirstIsWritten",
                                                  SIGHUP,
                                                  StopCase::WritingFirst,
                                                  {"write 310552", "restart 0", "restart 1"},
                                                  {"programmed", "stopped"}},
                                         StopCase{"SigtermWhileTheSecondWorkerStarts",
                                                  SIGTERM,
                                                  StopCase::StartingSecondWorker,
                                                  {"write 310552", "restart 0", "restart 1"},
                                                  {"programmed", "stopped"}},
                                         StopCase{"CloseWhileTheSecondWorkerStarts",
                                                  0,
                                                  StopCase::StartingSecondWorker,
                                                  {"write 310552", "restart 0", "restart 1"},
                                                  {"programmed", "stopped"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A character cut between pieces, a broken one, and one left unfinished at the end of a call:
// no character is lost, and the unfinished one does not reach past the call's output.
TEST(RunOutputDecoding, LosesNoCharacterAcrossPiecesOrCalls) {
  WritePathRun r;
  r.whileProgramming = [](int) {
    PrintfCallback("x\xe2\x82");
    PrintfCallback("yz G\xc3");
    PrintfCallback("\xa4t\n");
    PrintfCallback("end\xe2\x82");
  };
  r.output = "";

  r.run();

  EXPECT_TRUE(r.log.contains(QStringLiteral("x\uFFFDyz G\u00e4t\nend\uFFFD[== Vandrel Marvo")))
      << r.log.toStdString();
}

// Started inside a folder whose name is not valid UTF-8, the run goes back to it after each
// package's subfolder and programs every device.
TEST(WorkingFolderAsBytes, TheRunReturnsToAFolderWhoseNameIsNotText) {
  const TextlessFolder textless;
  ASSERT_TRUE(textless.made());
  const QByteArray& folder = textless.path();
  ProcessCurrentFolder current;
  const QByteArray before = current.native();
  ASSERT_EQ(::chdir(folder.constData()), 0);
  EXPECT_EQ(current.native(), folder);

  WritePathRun r(&current);
  r.resolver.subfolder = QStringLiteral("sub");
  r.run();
  const QByteArray after = current.native();
  ASSERT_EQ(::chdir(before.constData()), 0);

  EXPECT_EQ(r.recorded(), kBothWritten);
  EXPECT_EQ(r.outcomes(), (Strings{"programmed", "programmed"}));
  EXPECT_EQ(after, folder);
}

}  // namespace
