// The worker and ProgramNonblocking: the handshake, the result, the text hand-over, the window's
// events during the wait, and ending a worker early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "VectorLog.h"
#include "mocks/LogReceiver.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/DeviceFamilies.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgramThread.h"
#include "programming/ProgressLog.h"

namespace {

using namespace std::chrono_literals;

// Runs a worker as the engine does: its output is taken while ProgramNonblocking runs it.
int32_t runWorker(ProgramThread& worker, LogLines& log) {
  LogReceiver receiver(log);
  return ProgramNonblocking(worker);
}

class WorkerResult : public testing::TestWithParam<int32_t> {};

TEST_P(WorkerResult, StatusIsTheLibrarysExactResult) {
  testing::StrictMock<MockDunroFlashLibrary> library;
  VectorLog log;
  std::thread::id programmedOn;
  EXPECT_CALL(library, DoProgram(9)).WillOnce([&](int32_t) {
    programmedOn = std::this_thread::get_id();
    return GetParam();
  });
  ProgramThread worker([&] { return library.DoProgram(9); });

  EXPECT_EQ(runWorker(worker, log), GetParam());

  EXPECT_EQ(worker.result(), GetParam());
  EXPECT_NE(programmedOn, std::this_thread::get_id());
  EXPECT_TRUE(log.lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Results, WorkerResult,
                         testing::Values(0, 1, -1, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));

TEST(Worker, NewerFamilyProgramsWithDriverNameAndEachPieceIsAppendedBeforeTheCallGoesOn) {
  testing::StrictMock<MockZorvaFlashLibrary> library;
  VectorLog log;
  std::vector<QStringList> seenAfterEachPiece;
  EXPECT_CALL(library, DoProgramZorva(QStringLiteral("tolmir"), 4)).WillOnce([&] {
    for (const char* piece :
         {"Writing block 1 of 2...", " ok\n", "Writing block 2 of 2...", " ok\n"}) {
      PrintfCallback(piece);
      seenAfterEachPiece.push_back(log.lines);  // ordered by the blocking hand-over
    }
    return 0;
  });
  testing::StrictMock<MockDunroFlashLibrary> olderLibrary;
  FlashLibraries libraries{olderLibrary, library};
  DeviceRow row;
  row.driverName = QStringLiteral("tolmir");
  row.index = 4;
  // As the engine makes it: over the programming call of the family serving the device.
  const DeviceFamily* family = DeviceFamilies::builtIn().of(row.driverName);
  ASSERT_NE(family, nullptr);
  ProgramThread worker([&] { return family->program(libraries, row); });

  EXPECT_EQ(runWorker(worker, log), 0);

  const QString first = QStringLiteral("Writing block 1 of 2...");
  const QString second = QStringLiteral("Writing block 2 of 2...");
  const std::vector<QStringList> expected = {
      {first},
      {first + QStringLiteral(" ok")},
      {first + QStringLiteral(" ok"), second},
      {first + QStringLiteral(" ok"), second + QStringLiteral(" ok")},
  };
  EXPECT_EQ(seenAfterEachPiece, expected);
}

TEST(Worker, WindowHandlesItsEventsWhileTheDeviceIsProgrammed) {
  testing::StrictMock<MockDunroFlashLibrary> library;
  VectorLog log;
  std::promise<void> timerFired;
  QTimer::singleShot(0, [&] { timerFired.set_value(); });
  std::future_status seen = std::future_status::deferred;
  EXPECT_CALL(library, DoProgram(2)).WillOnce([&] {
    seen = timerFired.get_future().wait_for(10s);
    return 0;
  });
  ProgramThread worker([&] { return library.DoProgram(2); });

  runWorker(worker, log);

  EXPECT_EQ(seen, std::future_status::ready);
}

TEST(Worker, QuitRequestDoesNotEndTheWait) {
  testing::StrictMock<MockDunroFlashLibrary> library;
  VectorLog log;
  EXPECT_CALL(library, DoProgram(6)).WillOnce([] {
    QCoreApplication::quit();
    // Handled after the quit request, which is queued first.
    PrintfCallback("after quit\n");
    return 5;
  });
  ProgramThread worker([&] { return library.DoProgram(6); });
  int32_t status = -100;
  bool returnedBeforeExecEnded = false;
  QTimer::singleShot(0, [&] {
    status = runWorker(worker, log);
    returnedBeforeExecEnded = true;
  });
  QTimer::singleShot(20s, [] { QCoreApplication::exit(99); });  // only if the quit was lost

  const int exitCode = QCoreApplication::exec();

  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(returnedBeforeExecEnded);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("after quit")});
}

// A run cut short by an error frees its worker only after the worker has ended; a worker that
// has not been given its start ends without programming.
struct EarlyEnd {
  const char* name;
  bool started;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EarlyEnd& c, std::ostream* os) { *os << c.name; }

class WorkerEndedEarly : public testing::TestWithParam<EarlyEnd> {};

TEST_P(WorkerEndedEarly, EndsBeforeItIsFreed) {
  const bool started = GetParam().started;
  testing::StrictMock<MockDunroFlashLibrary> library;
  VectorLog log;
  LogReceiver receiver(log);
  std::promise<void> programming;
  if (started) {
    EXPECT_CALL(library, DoProgram(3)).WillOnce([&] {
      programming.set_value();
      PrintfCallback("still programming\n");  // needs the UI thread
      return 0;
    });
  }
  auto worker = std::make_unique<ProgramThread>([&] { return library.DoProgram(3); });
  worker->Resume();
  worker->waitUntilReady();
  if (started) {
    worker->giveStart();
    ASSERT_EQ(programming.get_future().wait_for(10s), std::future_status::ready);
  }

  waitUntilEnded(*worker);

  EXPECT_TRUE(worker->hasEnded());
  worker.reset();
  EXPECT_EQ(log.lines.size(), started ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerEndedEarly,
                         testing::Values(EarlyEnd{"NotGivenItsStart", false},
                                         EarlyEnd{"Programming", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
