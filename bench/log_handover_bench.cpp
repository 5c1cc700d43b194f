// How fast a programming call's output reaches the real window's log (offscreen, Start Upgrade on
// a fake device), against bare blocking calls and literal 10 ms polls; `--sweep` tunes the spin.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/MainForm.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "platform/UiThread.h"
#include "programming/FamilyThreads.h"
#include "programming/ProgressLog.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPieces = 20000;
constexpr int kPolledPieces = 200;
constexpr auto kSilence = 1s;

// What a programming call does with the output callback the program registered.
using Work = std::function<void(printf_callback_t)>;

// The newer family's library: the device fits the package in the working folder, and the
// programming call does the given work.
class ScriptedZorvaLibrary : public ZorvaFlashLibrary {
 public:
  Work work;
  int32_t register_printf_callback_zorva(printf_callback_t callback) override {
    m_callback = callback;
    return 0;
  }
  int32_t GetEanZorva(const QString&, int32_t, int32_t*, int32_t*) override { return 0; }
  int32_t matchIniZorva(const QString&, int32_t, int32_t) override { return 0; }
  int32_t SetFilenameZorva(const QString&) override { return 0; }
  int32_t DoProgramZorva(const QString&, int32_t) override {
    work(m_callback);
    return 0;
  }
  int32_t cleanup_and_reset_zorva(const QString&, int32_t) override { return 0; }

 private:
  printf_callback_t m_callback = nullptr;
};

class UnusedDunroLibrary : public DunroFlashLibrary {
 public:
  int32_t register_printf_callback(printf_callback_t) override { return 0; }
  int32_t GetEan(int32_t, int32_t*, int32_t*, int32_t*) override { return 0; }
  int32_t matchIni(const QString&, int32_t, int32_t, int32_t) override { return 1; }
  int32_t SetFilename(const QString&) override { return 0; }
  int32_t DoProgram(int32_t) override { return 1; }
  int32_t cleanup_and_reset(int32_t) override { return 0; }
};

class PaintCounter : public QObject {
 public:
  std::atomic<int> paints{0};

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One programming call, measured on the worker from its first piece to the return of its last.
struct Burst {
  double seconds = 0;
  int paints = 0;
  double cpuSeconds = 0;  // of the whole process
};

// The window on its update page with one selected device of the newer family.
class Window {
 public:
  Window() {
    driver.devices = {{"tolmi", 0, "Vandrel USB-CAN Compact", 104217}};
    form = std::make_unique<TMainForm>(MainFormServices{
        driver, {dunro, zorva}, tones, folder, opener, cursor, QString(), runServices.services()});
    form->Memo1->viewport()->installEventFilter(&counter);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    form->SelectAllBtnClick();
    for (int i = 0; i < 3; ++i) form->NextBtnClick();
  }

  // Start Upgrade, as a click runs it.
  Burst program(const Work& work) {
    Burst burst;
    prepare(work, burst);
    form->SelectAllBtnClick();  // the list rebuilt after the last run dropped the selection
    form->ProgramBtnClick();
    return burst;
  }

  // The device programmed by a worker that the UI thread waits for in literal 10 ms polls.
  Burst programPolling(const Work& work) {
    Burst burst;
    prepare(work, burst);
    zorva.register_printf_callback_zorva(PrintfCallback);
    PartialLine = false;
    TZorvaThread worker(zorva, QStringLiteral("tolmi"), 0);
    CurrentProgramThread = &worker;
    worker.Resume();
    worker.DoneEvent.wait();
    worker.StartEvent.set();
    while (!worker.DoneEvent.waitFor(10ms)) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    mainWindowLog()->flush();
    CurrentProgramThread = nullptr;
    return burst;
  }

  // Whether the log holds exactly the lines of `pieces` pieces.
  static bool holdsEveryPiece(int pieces) {
    const LogLines& log = *mainWindowLog();
    const QString last = QStringLiteral("Writing block %1 of %1... ok").arg(pieces / 2);
    return log.count() == pieces / 2 && log.lastLine() == last;
  }

  FakeDriverLibrary driver;
  UnusedDunroLibrary dunro;
  ScriptedZorvaLibrary zorva;
  FakeTones tones;
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
  FakeScreenCursor cursor;
  FakeRunServices runServices;
  PaintCounter counter;
  std::unique_ptr<TMainForm> form;

 private:
  void prepare(const Work& work, Burst& burst) {
    form->Memo1->clear();
    QCoreApplication::processEvents();
    zorva.work = [this, work, &burst](printf_callback_t callback) {
      const int paints = counter.paints;
      const double cpu = processCpuSeconds();
      const Clock::time_point start = Clock::now();
      work(callback);
      burst.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      burst.cpuSeconds = processCpuSeconds() - cpu;
      burst.paints = counter.paints - paints;
    };
  }
};

Window* g_window = nullptr;

// Pieces as a library prints them: a line begun, then finished by the next piece.
Work printing(int count) {
  std::vector<QByteArray> pieces;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0)
      pieces.push_back("Writing block " + QByteArray::number(i / 2 + 1) + " of " +
                       QByteArray::number(count / 2) + "...");
    else
      pieces.push_back(" ok\n");
  }
  return [pieces](printf_callback_t print) {
    for (const QByteArray& piece : pieces) print(piece.constData());
  };
}

// The honest floor: Qt's own blocking cross-thread call, doing nothing.
Work bareQtCalls(int count) {
  return [count](printf_callback_t) {
    for (int i = 0; i < count; ++i)
      QMetaObject::invokeMethod(
          qApp, [] {}, Qt::BlockingQueuedConnection);
  };
}

Work bareOwnCalls(int count) {
  return [count](printf_callback_t) {
    for (int i = 0; i < count; ++i) runOnUiThread([] {});
  };
}

Work silence() {
  return [](printf_callback_t) { std::this_thread::sleep_for(kSilence); };
}

// Sets the spin windows for its life.
class SpinWindowsFor {
 public:
  explicit SpinWindowsFor(SpinWindows windows) : m_before(spinWindows()) {
    setSpinWindows(windows);
  }
  ~SpinWindowsFor() { setSpinWindows(m_before); }
  SpinWindowsFor(const SpinWindowsFor&) = delete;
  SpinWindowsFor& operator=(const SpinWindowsFor&) = delete;

 private:
  SpinWindows m_before;
};

constexpr SpinWindows kNoSpin{0us, 0us};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Per-piece times of every iteration, repaint rates and idle CPU shares; the summary takes the
// medians.
struct Figures {
  std::vector<double> bareQt, bareOwn, log, logNoSpin, poll, repaintsPerSecond, idleCpu,
      idleCpuNoSpin;
};
Figures g_figures;

void record(benchmark::State& state, const Burst& burst, int pieces, std::vector<double>& micros) {
  state.SetIterationTime(burst.seconds);
  micros.push_back(burst.seconds * 1e6 / pieces);
  state.counters["us_per_piece"] = micros.back();
  state.counters["repaints_per_s"] = burst.paints / burst.seconds;
  state.counters["cpu_percent"] = 100 * burst.cpuSeconds / burst.seconds;
}

// Figures of a log that lost text would mean nothing.
bool checkLog(benchmark::State& state, int pieces) {
  if (Window::holdsEveryPiece(pieces)) return true;
  state.SkipWithError("the log does not hold every piece");
  return false;
}

void BareQtBlockingCall(benchmark::State& state) {
  for (auto _ : state)
    record(state, g_window->program(bareQtCalls(kPieces)), kPieces, g_figures.bareQt);
}

void BareRunOnUiThread(benchmark::State& state) {
  for (auto _ : state)
    record(state, g_window->program(bareOwnCalls(kPieces)), kPieces, g_figures.bareOwn);
}

void LogHandOver(benchmark::State& state) {
  for (auto _ : state) {
    const Burst burst = g_window->program(printing(kPieces));
    if (!checkLog(state, kPieces)) break;
    record(state, burst, kPieces, g_figures.log);
    g_figures.repaintsPerSecond.push_back(burst.paints / burst.seconds);
  }
}

void LogHandOverNoSpin(benchmark::State& state) {
  SpinWindowsFor windows(kNoSpin);
  for (auto _ : state) {
    const Burst burst = g_window->program(printing(kPieces));
    if (!checkLog(state, kPieces)) break;
    record(state, burst, kPieces, g_figures.logNoSpin);
  }
}

void LogHandOverLiteralPoll(benchmark::State& state) {
  for (auto _ : state) {
    const Burst burst = g_window->programPolling(printing(kPolledPieces));
    if (!checkLog(state, kPolledPieces)) break;
    record(state, burst, kPolledPieces, g_figures.poll);
  }
}

double cpuPercent(const Burst& burst) { return 100 * burst.cpuSeconds / burst.seconds; }

// The process's CPU while the library prints nothing, in percent of one CPU.
void recordIdle(benchmark::State& state, std::vector<double>& percents) {
  for (auto _ : state) {
    const Burst burst = g_window->program(silence());
    state.SetIterationTime(burst.seconds);
    percents.push_back(cpuPercent(burst));
    state.counters["cpu_percent"] = percents.back();
  }
}

void SilentLibrary(benchmark::State& state) { recordIdle(state, g_figures.idleCpu); }

void SilentLibraryNoSpin(benchmark::State& state) {
  SpinWindowsFor windows(kNoSpin);
  recordIdle(state, g_figures.idleCpuNoSpin);
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

QByteArray loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("unknown");
}

void printSummary() {
  const SpinWindows windows = spinWindows();
  const double bareQt = median(g_figures.bareQt);
  const double log = median(g_figures.log);
  const double poll = median(g_figures.poll);
  const double repaints = median(g_figures.repaintsPerSecond);
  std::printf("\nspin windows: worker %lld us, UI %lld us\n",
              static_cast<long long>(windows.worker.count()),
              static_cast<long long>(windows.ui.count()));
  std::printf("\n%-52s %12s\n", "per piece (median of the iterations)", "microseconds");
  std::printf("%-52s %12.2f\n", "bare blocking call, Qt BlockingQueuedConnection", bareQt);
  std::printf("%-52s %12.2f\n", "bare blocking call, runOnUiThread", median(g_figures.bareOwn));
  std::printf("%-52s %12.2f\n", "log hand-over, 20,000 pieces", log);
  std::printf("%-52s %12.2f\n", "log hand-over, spin windows 0", median(g_figures.logNoSpin));
  std::printf("%-52s %12.2f\n", "log hand-over, literal 10 ms poll, 200 pieces", poll);
  if (bareQt <= 0 || log <= 0 || poll <= 0) return;  // a filtered run
  std::printf("\n%-52s %12.2f  (goal <= 2: %s)\n", "hand-over / bare Qt blocking call",
              log / bareQt, verdict(log / bareQt <= 2.0));
  std::printf("%-52s %12.0f  (goal >= 100: %s)\n", "literal poll / hand-over", poll / log,
              verdict(poll / log >= 100.0));
  std::printf("%-52s %12.1f  (goal 20 to 60: %s)\n", "log repaints per second during the burst",
              repaints, verdict(repaints >= 20 && repaints <= 60));
  std::printf("%-52s %11.2f%%  (spin windows 0: %.2f%%)\n",
              "process CPU while the library is silent, of one CPU", median(g_figures.idleCpu),
              median(g_figures.idleCpuNoSpin));
}

// Per-piece time through the log for a grid of spin windows, and the idle CPU for each UI window.
void sweep() {
  const std::vector<std::chrono::microseconds> windows = {0us, 25us, 50us, 100us, 200us, 400us};
  std::printf(
      "log hand-over, us per piece (median of 3); rows: worker window, columns: UI window\n");
  std::printf("%8s", "");
  for (auto ui : windows) std::printf("%8lld", static_cast<long long>(ui.count()));
  std::printf("\n");
  for (auto worker : windows) {
    std::printf("%8lld", static_cast<long long>(worker.count()));
    for (auto ui : windows) {
      SpinWindowsFor set({worker, ui});
      std::vector<double> micros;
      for (int i = 0; i < 3; ++i)
        micros.push_back(g_window->program(printing(kPieces)).seconds * 1e6 / kPieces);
      std::printf("%8.1f", median(micros));
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  std::printf("\nprocess CPU while the library is silent, %% of one CPU, by UI window\n");
  for (auto ui : windows) {
    SpinWindowsFor set({kDefaultSpinWindows.worker, ui});
    std::printf("%8lld %8.2f\n", static_cast<long long>(ui.count()),
                cpuPercent(g_window->program(silence())));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Window window;
  g_window = &window;
  std::printf("load average at the start: %s\n", loadAverage().constData());

  if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) {
    sweep();
  } else {
    auto timed = [](const char* name, void (*run)(benchmark::State&), int iterations) {
      benchmark::RegisterBenchmark(name, run)
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    };
    timed("BareQtBlockingCall", BareQtBlockingCall, 5);
    timed("BareRunOnUiThread", BareRunOnUiThread, 5);
    timed("LogHandOver", LogHandOver, 5);
    timed("LogHandOverNoSpin", LogHandOverNoSpin, 3);
    timed("LogHandOverLiteralPoll", LogHandOverLiteralPoll, 1);
    timed("SilentLibrary", SilentLibrary, 1);
    timed("SilentLibraryNoSpin", SilentLibraryNoSpin, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
  }
  std::printf("load average at the end: %s\n", loadAverage().constData());
  return 0;
}
