// How soon the real window appears with a readme of a given size, how long the event loop is
// held at most while the rest of the readme arrives, and the process's peak memory.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <gmock/gmock.h>

#include "app/ProcessSetup.h"
#include "app/WizardWindow.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/MockFlashLibraries.h"
#include "programming/UpdateCore.h"

namespace {

// `mib` MiB of 79-character lines, or one line without a line feed.
bool writeReadme(const QString& path, qint64 mib, bool oneLine) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray line = oneLine ? QByteArray(80, 'x') : QByteArray(79, 'x').append('\n');
  const qint64 lines = mib * 1024 * 1024 / line.size();
  QByteArray block;
  for (int i = 0; i < 1024; ++i) block += line;
  for (qint64 i = 0; i < lines; i += 1024) file.write(block);
  return true;
}

long peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() != 3 || (args[1] != u"lines" && args[1] != u"one-line")) {
    std::fprintf(stderr, "usage: readme_bench lines|one-line MIB\n");
    return 2;
  }
  const qint64 mib = args[2].toLongLong();
  QTemporaryDir dir;
  if (!writeReadme(dir.filePath(QStringLiteral("readme.txt")), mib, args[1] == u"one-line"))
    return 1;
  QDir::setCurrent(dir.path());

  FakeDriverLibrary driver;
  testing::NiceMock<MockDunroFlashLibrary> dunro;
  testing::NiceMock<MockZorvaFlashLibrary> zorva;
  FakeTones tones;
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  FakeScreenCursor cursor;
  FakeRunServices runServices;

  QElapsedTimer clock;
  clock.start();
  setUpWizardProcess();
  UpdateCore core(driver, {dunro, zorva}, folder, tones, cursor, runServices.services());
  WizardWindow form(
      core, {driver, {dunro, zorva}, folder, opener, cursor, runServices.history, QString()});
  form.show();
  (void)QTest::qWaitForWindowExposed(&form);
  const qint64 shownMs = clock.elapsed();
  const auto* readmeView = form.findChild<QPlainTextEdit*>(QStringLiteral("readmeView"));

  // The longest gap between two ticks of a 1 ms timer is the longest time the loop was held;
  // loading is over when the readme has not changed for half a second.
  qint64 lastTick = clock.elapsed();
  qint64 longestStall = 0;
  qint64 lastChange = clock.elapsed();
  QObject::connect(readmeView->document(), &QTextDocument::contentsChanged,
                   [&] { lastChange = clock.elapsed(); });
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestStall = std::max(longestStall, now - lastTick);
    lastTick = now;
    if (now - lastChange > 500) application.quit();
  });
  tick.start();
  application.exec();

  std::printf(
      "%-9s %4lld MiB: window shown %5lld ms, readme complete %6lld ms, longest stall %3lld ms, "
      "%d blocks, peak RSS %ld MiB\n",
      qPrintable(args[1]), mib, shownMs, lastChange, longestStall,
      readmeView->document()->blockCount(), peakRssMiB());
  return 0;
}
