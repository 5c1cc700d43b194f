// Bench-only: what the device-change source costs while the simulated bench is rewritten. The
// flashing calls an update of every device makes (program, restart: two rewrites of the bench
// each), replayed with the source watching the bench against the same calls without it; and
// the time from a device plugged into the bench to its message, for the first plugs and after
// 200.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "firmware/zorva_flash.h"
#include "platform/DeviceChangeSource.h"

namespace {

// `plugged` of the `devices` newer-family devices are attached; each fits the demo package.
QByteArray benchText(int devices, int plugged) {
  QByteArray text;
  for (int i = 0; i < devices; ++i)
    text += "[device" + QByteArray::number(i) + "]\ndevice_name = Vandrel USB-CAN Compact\n" +
            "driver = tolmi\ntype = 48\nindex = " + QByteArray::number(i) +
            "\nserial = " + QByteArray::number(100000 + i) +
            "\nfirmware = 12 0 4 3\nean = 7301 2\nprogram_ms = 0\npieces = lines\nplugged = " +
            (i < plugged ? "yes" : "no") + "\n\n";
  return text;
}

void writeBench(const QString& path, const QByteArray& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit()) std::abort();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void silent(const char*) {}

struct Cost {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds of the whole process
};

double processCpu() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The calls of an update of every device, made on a thread of their own as the engine makes
// them, while this thread waits in its event loop and the source (if any) takes each change.
Cost replay(const QString& bench, int devices, bool watched, int& messages) {
  writeBench(bench, benchText(devices, devices));
  std::unique_ptr<DeviceChangeSource> source;
  if (watched)
    source = std::make_unique<DeviceChangeSource>(
        [&messages](DeviceChangeMessage& message) {
          message.result = 1;
          ++messages;
        },
        bench);
  QElapsedTimer clock;
  clock.start();
  const double cpuBefore = processCpu();
  std::unique_ptr<QThread> calls(QThread::create([devices] {
    for (int i = 0; i < devices; ++i)
      if (SetFilenameZorva("zorvaflash.ini") != 0 || DoProgramZorva("tolmi", i) != 0 ||
          cleanup_and_reset_zorva("tolmi", i) != 0)
        std::abort();
  }));
  QObject::connect(calls.get(), &QThread::finished, QCoreApplication::instance(),
                   &QCoreApplication::quit);
  calls->start();
  QCoreApplication::exec();
  calls->wait();
  // The last changes, still on their way.
  if (watched)
    while (messages < devices) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return {double(clock.nsecsElapsed()) / 1e9, processCpu() - cpuBefore};
}

// Milliseconds from each plug (the rewritten bench in place) to its message.
std::vector<double> plugTimes(const QString& bench, int plugs) {
  writeBench(bench, benchText(plugs, 0));
  int messages = 0;
  DeviceChangeSource source([&messages](DeviceChangeMessage&) { ++messages; }, bench);
  std::vector<double> times;
  for (int plugged = 1; plugged <= plugs; ++plugged) {
    const QByteArray text = benchText(plugs, plugged);
    const int before = messages;
    writeBench(bench, text);
    QElapsedTimer clock;
    clock.start();
    while (messages == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir dir;
  const QDir demo(QStringLiteral(ZORVAFLASH_DEMO_DIR));
  for (const char* name : {"zorvaflash.ini", "compact_fw.bin"})
    QFile::copy(demo.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name)));
  const QString bench = dir.filePath(QStringLiteral("bench.ini"));
  qputenv("ZORVAFLASH_BENCH", QFile::encodeName(bench));
  QDir::setCurrent(dir.path());
  register_printf_callback_zorva(silent);

  std::printf("%8s %12s %12s %8s %12s %12s %8s %9s\n", "devices", "calls wall", "+ source", "ratio",
              "calls cpu", "+ source", "ratio", "messages");
  for (const int devices : {64, 256, 1024}) {
    std::vector<double> aloneWall, aloneCpu, watchedWall, watchedCpu;
    int messages = 0;
    for (int round = 0; round < 3; ++round) {
      int none = 0;
      const Cost alone = replay(bench, devices, false, none);
      messages = 0;
      const Cost watched = replay(bench, devices, true, messages);
      aloneWall.push_back(alone.wall);
      aloneCpu.push_back(alone.cpu);
      watchedWall.push_back(watched.wall);
      watchedCpu.push_back(watched.cpu);
    }
    std::printf("%8d %10.3f s %10.3f s %8.3f %10.3f s %10.3f s %8.3f %9d\n", devices,
                median(aloneWall), median(watchedWall), median(watchedWall) / median(aloneWall),
                median(aloneCpu), median(watchedCpu), median(watchedCpu) / median(aloneCpu),
                messages);
  }

  const std::vector<double> times = plugTimes(bench, 256);
  const auto stretch = [&](int first, int last) {
    return median(std::vector<double>(times.begin() + first - 1, times.begin() + last));
  };
  std::printf("plug to message, median: plugs 1-10 %.3f ms, plugs 200-210 %.3f ms, ratio %.2f\n",
              stretch(1, 10), stretch(200, 210), stretch(200, 210) / stretch(1, 10));
  return 0;
}
