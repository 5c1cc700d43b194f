// The engine's lines reach the printers as what they are: a warning of the run is a warning
// wherever in the run it comes, never a line of the results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTemporaryFile>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RunPrinter.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/UpdateCore.h"

namespace {

using testing::NiceMock;

// One device whose package is in the working folder (every match answers 0), programmed and
// restarted without fault.
struct OneDeviceBench {
  OneDeviceBench() { driver.devices = {{"tolmi", 0, "Vandrel Marvo", 104217}}; }
  FakeDriverLibrary driver;
  FakeCurrentFolder folder;
  NiceMock<MockDunroFlashLibrary> dunro;
  NiceMock<MockZorvaFlashLibrary> zorva;
  FakeTones tones;
  FakeScreenCursor cursor;
  FakeRunServices run;
  UpdateCore core{driver, {dunro, zorva}, folder, tones, cursor, run.services()};
};

struct PrintedRun {
  QString out;
  QString err;
};

PrintedRun update(OneDeviceBench& bench, bool json) {
  QTemporaryFile out;
  QTemporaryFile err;
  EXPECT_TRUE(out.open() && err.open());
  {
    Console console(false, out.handle(), err.handle());
    RunPrinter printer(bench.core.engine, console, json);
    CommandContext context{bench.core, QString()};
    updateDevices(context, printer, {QStringLiteral("104217")}, true);
  }
  out.seek(0);
  err.seek(0);
  return {QString::fromUtf8(out.readAll()), QString::fromUtf8(err.readAll())};
}

TEST(RunEvents, AHistoryThatFailsAtTheEndIsAWarningInEitherFormat) {
  const QString failure = QStringLiteral("The update history could not be written: disk full.");
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    OneDeviceBench bench;
    bench.run.history.failure = failure;
    const PrintedRun printed = update(bench, json);
    ASSERT_EQ(bench.run.history.runs.size(), 1);  // the run ran to its end
    EXPECT_TRUE(printed.err.contains(failure + u'\n')) << printed.err.toStdString();
    if (json) {
      EXPECT_TRUE(printed.out.contains(u"\"event\":\"warning\"")) << printed.out.toStdString();
    } else {
      EXPECT_FALSE(printed.out.contains(failure)) << printed.out.toStdString();
      // The results block is still there, on standard output.
      EXPECT_TRUE(printed.out.contains(u"104217")) << printed.out.toStdString();
    }
  }
}

}  // namespace
