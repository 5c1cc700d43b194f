// A process that records runs as the engine does, for the tests and benchmarks that need several
// writers at once or a writer killed at a chosen step: history_writer STORE JOURNAL BENCH RUNS
// DEVICES [STEP], where STEP (begun, programming, last) is where it stops and waits to be killed;
// STEP "startup" first sends what the journal holds, as a program's start does, with the run lock
// free.
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "history/JournalledHistory.h"

namespace {

DeviceResult device(const QString& bench, int run, int position) {
  DeviceResult d;
  d.name = QStringLiteral("Vandrel Marvo");
  d.serial = QStringLiteral("%1-%2-%3").arg(bench).arg(run).arg(position);
  d.driverName = QStringLiteral("tolmu");
  d.deviceIndex = position;
  d.firmwareBefore = QStringLiteral("1.8.40");
  d.tag = QStringLiteral("marvo");
  return d;
}

// No other run on this computer.
class FreeLock : public RunLock {
 public:
  RunLockResult tryLock() override { return {RunLockResult::Taken, {}}; }
  void unlock() override {}
};

// Paused once what was handed over is on the disk, as it is by the next programming call.
[[noreturn]] void pauseAt(JournalledHistory& history, const char* step) {
  history.waitUntilJournalled();
  std::printf("paused at %s\n", step);
  std::fflush(stdout);
  for (;;) QThread::sleep(60);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 6) return 2;
  const QString bench = args[3];
  const int runs = args[4].toInt();
  const int count = args[5].toInt();
  const QString step = args.value(6);
  JournalledHistory history(StoreAddress::parse(args[1]), args[2], bench);
  FreeLock lock;
  if (step == u"startup") history.startUp(lock);
  for (int run = 0; run < runs; ++run) {
    QList<DeviceResult> devices;
    for (int i = 0; i < count; ++i) devices.append(device(bench, run, i));
    history.beginRun(QDateTime::currentDateTimeUtc(), QStringLiteral("/firmware"), devices);
    if (step == u"begun") pauseAt(history, "begun");
    for (int i = 0; i < count; ++i) {
      devices[i].outcome = DeviceOutcome::Programming;
      history.updateDevice(i, devices[i]);
      history.waitUntilJournalled();  // as the engine does before the programming call
      if (step == u"programming" && i == count - 1) pauseAt(history, "programming");
      devices[i].outcome = DeviceOutcome::Updated;
      history.updateDevice(i, devices[i]);
    }
    if (step == u"last") pauseAt(history, "last");
    for (DeviceResult& d : devices) {
      d.afterRestart = AfterRestart::Found;
      d.firmwareAfter = QStringLiteral("1.9.2");
    }
    history.endRun(devices);
  }
  return history.waitUntilWritten(std::chrono::minutes(2)) ? 0 : 1;
}
