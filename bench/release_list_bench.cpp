// A run over a firmware folder of 100 MiB listed in SHA256SUMS, against `sha256sum -c` for the
// same folder, and the longest time the UI thread handles no event while the list is checked.
//   release_list_bench [ROUNDS] [MIB] [IMAGES]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "devices/DeviceListRebuild.h"
#include "firmware/FlashLibraries.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/KeptDeviceList.h"
#include "programming/FirmwarePackageResolver.h"
#include "programming/UpdateEngine.h"

namespace {

// Libraries that answer at once: the run's own work is what is measured.
class InstantZorva : public ZorvaFlashLibrary {
 public:
  int32_t register_printf_callback_zorva(printf_callback_t) override { return 0; }
  // Reports success and a fixed 1 for both values, so the lookup costs the run next to nothing.
  int32_t GetEanZorva(const QString&, int32_t, int32_t* v1, int32_t* v2) override {
    *v1 = *v2 = 1;
    return 0;
  }
  // Zero means the INI fits the device. It is returned for the one INI that makePackage writes,
  // and any other name gets 1.
  int32_t matchIniZorva(const QString& ini, int32_t, int32_t) override {
    return ini == u"zorvaflash.ini" ? 0 : 1;
  }
  int32_t SetFilenameZorva(const QString&) override { return 0; }
  int32_t DoProgramZorva(const QString&, int32_t) override { return 0; }
  int32_t cleanup_and_reset_zorva(const QString&, int32_t) override { return 0; }
};

// Its matchIni turns down every INI with 1, which leaves the package to the zorva library.
class InstantDunro : public DunroFlashLibrary {
 public:
  int32_t register_printf_callback(printf_callback_t) override { return 0; }
  int32_t GetEan(int32_t, int32_t*, int32_t*, int32_t*) override { return 0; }
  int32_t matchIni(const QString&, int32_t, int32_t, int32_t) override { return 1; }
  int32_t SetFilename(const QString&) override { return 0; }
  int32_t DoProgram(int32_t) override { return 0; }
  int32_t cleanup_and_reset(int32_t) override { return 0; }
};

// Aborts when the file can't be opened or takes fewer bytes than given, since timings over a
// partial package would mean nothing.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

// The package: its INI file and `images` images of `mib` MiB in all, in the folder and a
// subfolder.
void makePackage(const QString& folder, int mib, int images) {
  writeFile(folder + u"/zorvaflash.ini", "[package]\nimage = fw.bin\n");
  QDir(folder).mkdir(QStringLiteral("images"));
  // The fixed seed gives the same image bytes in every run of the bench, so its figures can be
  // compared.
  std::mt19937_64 random(42);
  for (int part = 0; part < images; ++part) {
    // The size is widened before multiplying, and the total is shared out evenly: 100 MiB in 4
    // images gives 26,214,400 bytes each. The bytes start uninitialized because the loop below
    // fills them eight at a time.
    QByteArray bytes(qsizetype(mib) * 1024 * 1024 / images, Qt::Uninitialized);
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
      const uint64_t value = random();
      std::memcpy(bytes.data() + i, &value, 8);
    }
    // Part 0 becomes the fw.bin that the INI names; with 4 images the others are images/part1.bin
    // to images/part3.bin.
    writeFile(folder + (part == 0 ? QStringLiteral("/fw.bin")
                                  : QStringLiteral("/images/part%1.bin").arg(part)),
              bytes);
  }
}

// Sorts its own copy, so the caller's order is kept. Of 5 values it takes the third; of an even
// count, the upper of the middle two. The vector must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int mib = argc > 2 ? std::atoi(argv[2]) : 100;
  // At least one image, because makePackage divides by this number and atoi gives 0 for text that
  // is no number.
  const int images = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  makePackage(dir.path(), mib, images);
  {
    // The list as the maker makes it.
    QProcess sums;
    // Running inside the folder makes the listed names relative to it, which is how sha256sum -c
    // looks them up later.
    sums.setWorkingDirectory(dir.path());
    sums.setStandardOutputFile(dir.filePath(QStringLiteral("SHA256SUMS")));
    sums.start(QStringLiteral("sh"),
               {QStringLiteral("-c"),
                images > 1 ? QStringLiteral("sha256sum zorvaflash.ini fw.bin images/*")
                           : QStringLiteral("sha256sum zorvaflash.ini fw.bin")});
    // The -1 lifts QProcess's default limit of 30 seconds, which a large package could exceed.
    if (!sums.waitForFinished(-1) || sums.exitCode() != 0) return 1;
  }

  InstantZorva zorva;
  InstantDunro dunro;
  KeptDeviceList updater;
  FakeDeviceListView list;
  list.add(QStringLiteral("tolmi"), 0, true);
  FakeCurrentFolder folder;
  folder.folder = dir.path();
  FirmwarePackageResolver resolver({dunro, zorva}, folder);
  FakeTones tones;
  FakeRunServices services;
  UpdateEngine engine(updater, list, {dunro, zorva}, resolver, folder, tones, services.services());

  // The longest time between two timeouts of a timer due every millisecond, while the list is
  // checked (from the status that says so to the next status).
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  bool checking = false;
  QTimer tick;
  // Qt's default coarse timers may shift a timeout to save wakeups, which would blur gaps of about
  // a millisecond.
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    // Kept in microseconds and divided by 1000 again when printed: 3,200,000 ns is stored as 3200
    // and shown as 3.2 ms. The maximum runs over all rounds.
    if (checking) longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1000);
    sinceTick.restart();
  });
  QObject::connect(&engine, &UpdateEngine::statusChanged, [&](const QString& text) {
    checking = text.startsWith(u"Checking");
    // Restarting here keeps time spent before the check began out of the first gap measured.
    sinceTick.restart();
  });
  tick.start();

  const auto timeRun = [&] {
    QElapsedTimer timer;
    timer.start();
    // A run that was not carried out would give a meaninglessly short time, so it ends the bench.
    if (engine.run({list.row(0)}) != UpdateEngine::Start::Ran) std::abort();
    return timer.nsecsElapsed() / 1e6;
  };
  // The time includes starting the process. A mismatch or a missing file gives a nonzero exit code
  // and aborts.
  const auto timeSha256sum = [&] {
    QElapsedTimer timer;
    timer.start();
    QProcess check;
    check.setWorkingDirectory(dir.path());
    check.start(QStringLiteral("sha256sum"),
                {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")});
    if (!check.waitForFinished(-1) || check.exitCode() != 0) std::abort();
    return timer.nsecsElapsed() / 1e6;
  };
  const QString list_ = dir.filePath(QStringLiteral("SHA256SUMS"));
  const QString aside = dir.filePath(QStringLiteral("SHA256SUMS.aside"));

  timeSha256sum();  // the files in the page cache for both
  std::vector<double> withList, withoutList, sha256sum, ratios;
  for (int round = 0; round < rounds; ++round) {
    const double reference = timeSha256sum();
    const double listed = timeRun();
    // With the list renamed, the next run does the same work without a SHA256SUMS to check.
    QFile::rename(list_, aside);
    const double unlisted = timeRun();
    // Must be back before the next round, whose timeSha256sum aborts without it.
    QFile::rename(aside, list_);
    sha256sum.push_back(reference);
    withList.push_back(listed);
    withoutList.push_back(unlisted);
    // Taken within one round, so that a slow spell of the machine weighs on all three times. For
    // example, 180 ms listed, 20 ms unlisted and 200 ms for sha256sum give 0.8.
    ratios.push_back((listed - unlisted) / reference);
  }
  // Shows that the list was really used: without a recorded digest the timings would not include
  // the check. The empty test comes first because first() needs an element.
  const bool listedOk = !services.history.runs.isEmpty() &&
                        !services.history.runs.first().first().releaseListDigest.isEmpty();
  std::printf("package: %d MiB in %d image(s) and an INI file; %d rounds, medians; %u threads\n",
              mib, images, rounds, std::thread::hardware_concurrency());
  std::printf("sha256sum -c:            %8.1f ms\n", median(sha256sum));
  std::printf("run with SHA256SUMS:     %8.1f ms\n", median(withList));
  std::printf("run without a list:      %8.1f ms\n", median(withoutList));
  std::printf("(with - without) / sha256sum -c: %.2f (goal <= 1)\n", median(ratios));
  std::printf(
      "longest gap between 1 ms timer ticks while the list is checked: %.1f ms "
      "(goal <= 25)\n",
      longestGap / 1000.0);
  std::printf("runs recorded the list's digest: %s\n", listedOk ? "yes" : "NO");
  // The exit code depends on the digest alone; a missed goal shows only in the printed figures.
  return listedOk ? 0 : 1;
}
