// How fast a programming call's output reaches the real window's log (offscreen, Start Upgrade on
// a fake device), against Qt's bare blocking call and literal 10 ms polls, on a quiet machine and
// with a second process loading every core; and how long the window goes without handling an
// event between two devices when the first printed a great deal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/PlainTextLog.h"
#include "app/ProcessSetup.h"
#include "app/UpdatePage.h"
#include "app/WizardWindow.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgramThread.h"
#include "programming/ProgressLog.h"
#include "programming/UpdateCore.h"
#include "programming/VectorLog.h"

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

// Takes the output of a worker the bench runs itself into the window's log, as the engine does.
class WindowLogReceiver : public OutputReceiver {
 public:
  explicit WindowLogReceiver(UpdatePage& page) : m_page(page) { setOutputReceiver(this); }
  ~WindowLogReceiver() override { setOutputReceiver(nullptr); }
  void thread_display_string(const QByteArray& piece) override {
    m_page.appendOutput(QString::fromUtf8(piece));
  }

 private:
  UpdatePage& m_page;
};

// The window on its update page with selected devices of the newer family (one by default).
class Window {
 public:
  explicit Window(int devices = 1) {
    for (int i = 0; i < devices; ++i)
      driver.devices.push_back({"tolmi", i, "Vandrel USB-CAN Compact", 104217 + i});
    core = std::make_unique<UpdateCore>(driver, FlashLibraries{dunro, zorva}, folder, tones, cursor,
                                        runServices.services());
    setUpWizardProcess();
    form = std::make_unique<WizardWindow>(
        *core, WizardServices{
                   driver, {dunro, zorva}, folder, opener, cursor, runServices.history, QString()});
    logView()->viewport()->installEventFilter(&counter);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    core->devices.setAllSelected(true);
    for (int i = 0; i < 3; ++i) form->NextBtnClick();
  }

  // Start Upgrade, as a click runs it.
  Burst program(const Work& work) {
    Burst burst;
    prepare(work, burst);
    core->devices.setAllSelected(
        true);  // the list rebuilt after the last run dropped the selection
    updatePage()->ProgramBtnClick();
    return burst;
  }

  // The longest time, in ms, the window went without handling an event during one Start
  // Upgrade over every device, each doing the given work; a 1 ms timer tells.
  double longestStall(const Work& work) {
    zorva.work = work;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      longest = std::max(longest, clock.elapsed() - lastTick);
      lastTick = clock.elapsed();
    });
    tick.start();
    core->devices.setAllSelected(true);
    updatePage()->ProgramBtnClick();
    return static_cast<double>(longest);
  }

  // The device programmed by a worker that the UI thread waits for in literal 10 ms polls.
  Burst programPolling(const Work& work) {
    Burst burst;
    prepare(work, burst);
    zorva.register_printf_callback_zorva(PrintfCallback);
    updatePage()->setRunning(true);  // the first output starts a new line
    ProgramThread worker([this] { return zorva.DoProgramZorva(QStringLiteral("tolmi"), 0); });
    {
      WindowLogReceiver receiver(*updatePage());
      worker.Resume();
      worker.waitUntilReady();
      worker.giveStart();
      while (!worker.waitUntilDone(10ms)) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    log()->flush();
    return burst;
  }

  UpdatePage* updatePage() const { return form->findChild<UpdatePage*>(); }
  QPlainTextEdit* logView() const {
    return form->findChild<QPlainTextEdit*>(QStringLiteral("logView"));
  }
  // The log is a plain QObject to the meta-object system: found by its name.
  PlainTextLog* log() const {
    return static_cast<PlainTextLog*>(logView()->findChild<QObject*>(QStringLiteral("log")));
  }

  // Whether the window's log holds exactly the lines of `pieces` pieces.
  bool holdsEveryPiece(int pieces) const {
    return holdsEveryPiece(log()->text().split(u'\n'), pieces);
  }

  // Whether `lines` hold the lines of `pieces` pieces, in order, whatever the run wrote around
  // them (the device's heading before, the results block after).
  static bool holdsEveryPiece(const QStringList& lines, int pieces) {
    const QString prefix = QStringLiteral("Writing block ");
    int written = 0;
    for (const QString& line : lines) {
      if (!line.startsWith(prefix)) continue;
      ++written;
      if (line != QStringLiteral("Writing block %1 of %2... ok").arg(written).arg(pieces / 2))
        return false;
    }
    return written == pieces / 2;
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
  std::unique_ptr<UpdateCore> core;
  std::unique_ptr<WizardWindow> form;

 private:
  void prepare(const Work& work, Burst& burst) {
    logView()->clear();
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

Work silence() {
  return [](printf_callback_t) { std::this_thread::sleep_for(kSilence); };
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Per-piece times of every iteration, repaint rates and idle CPU shares of one condition; the
// summary takes the medians.
struct Figures {
  std::vector<double> bareQt, log, plainList, poll, repaintsPerSecond, idleCpu;
};
Figures g_figures[2];  // quiet, loaded
Figures* g_current = &g_figures[0];

void record(benchmark::State& state, const Burst& burst, int pieces, std::vector<double>& micros) {
  state.SetIterationTime(burst.seconds);
  micros.push_back(burst.seconds * 1e6 / pieces);
  state.counters["us_per_piece"] = micros.back();
  state.counters["repaints_per_s"] = burst.paints / burst.seconds;
  state.counters["cpu_percent"] = 100 * burst.cpuSeconds / burst.seconds;
}

// Figures of a log that lost text would mean nothing.
bool checkLog(benchmark::State& state, int pieces) {
  if (g_window->holdsEveryPiece(pieces)) return true;
  state.SkipWithError("the log does not hold every piece");
  return false;
}

// The hand-over into a plain list of lines in place of the window's log editor: the hand-over
// itself, without the editor's work of taking the text.
Burst programIntoPlainList(const Work& work, bool& complete) {
  UpdateEngine& engine = g_window->core->engine;
  UpdatePage* page = g_window->updatePage();
  VectorLog list;
  QObject::disconnect(&engine, &UpdateEngine::output, page, &UpdatePage::appendOutput);
  const QMetaObject::Connection intoList = QObject::connect(
      &engine, &UpdateEngine::output, [&](const QString& text) { list.appendOutput(text); });
  const Burst burst = g_window->program(work);
  QObject::disconnect(intoList);
  QObject::connect(&engine, &UpdateEngine::output, page, &UpdatePage::appendOutput);
  complete = Window::holdsEveryPiece(list.lines, kPieces);
  return burst;
}

// The plain Qt call, the hand-over into the window's log and into a plain list in turn, the
// order rotating, so that all three see the same load.
void LogHandOver(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    Burst bare;
    Burst log;
    Burst list;
    bool logComplete = false;
    bool listComplete = false;
    for (int step = 0; step < 3; ++step) {
      switch ((step + round) % 3) {
        case 0:
          bare = g_window->program(bareQtCalls(kPieces));
          break;
        case 1:
          log = g_window->program(printing(kPieces));
          logComplete = g_window->holdsEveryPiece(kPieces);
          break;
        default:
          list = programIntoPlainList(printing(kPieces), listComplete);
      }
    }
    ++round;
    if (!logComplete || !listComplete) {
      state.SkipWithError("the log does not hold every piece");
      break;
    }
    g_current->bareQt.push_back(bare.seconds * 1e6 / kPieces);
    g_current->plainList.push_back(list.seconds * 1e6 / kPieces);
    record(state, log, kPieces, g_current->log);
    g_current->repaintsPerSecond.push_back(log.paints / log.seconds);
    state.counters["bare_qt_us_per_call"] = g_current->bareQt.back();
    state.counters["plain_list_us_per_piece"] = g_current->plainList.back();
  }
}

void LogHandOverLiteralPoll(benchmark::State& state) {
  for (auto _ : state) {
    const Burst burst = g_window->programPolling(printing(kPolledPieces));
    if (!checkLog(state, kPolledPieces)) break;
    record(state, burst, kPolledPieces, g_current->poll);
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

void SilentLibrary(benchmark::State& state) { recordIdle(state, g_current->idleCpu); }

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// The first of two devices prints `bytes` of 64-byte lines as fast as it can, the second a line:
// between them the window handles no event while the run resolves and selects the next package,
// so the first device's backlog must not be written there all at once.
Work printingFirstDevice(qsizetype bytes) {
  auto calls = std::make_shared<int>(0);
  return [bytes, calls](printf_callback_t print) {
    if ((*calls)++ % 2 != 0) {
      print("second device\n");
      return;
    }
    const QByteArray line = QByteArray(63, 'x') + '\n';
    for (qsizetype written = 0; written < bytes; written += line.size()) print(line.constData());
  };
}

struct Stall {
  const char* name;
  qsizetype bytes;
};
const Stall kStalls[] = {{"1 MiB", 1 << 20}, {"4 MiB", 4 << 20}};

void printStalls() {
  Window window(2);
  std::printf("\nlongest time without handling an event, in a run of two devices\n");
  for (const Stall& stall : kStalls) {
    std::vector<double> stalls;
    for (int i = 0; i < 3; ++i)
      stalls.push_back(window.longestStall(printingFirstDevice(stall.bytes)));
    const double longest = median(stalls);
    std::printf("%-52s %9.1f ms  (goal <= 25: %s)\n",
                (std::string("the first device printed ") + stall.name).c_str(), longest,
                verdict(longest <= 25.0));
  }
}

QByteArray loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("unknown");
}

// Busy-looping child processes, one per core, for the life of the object.
class CoreLoad {
 public:
  explicit CoreLoad(long processes) {
    for (long i = 0; i < processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) m_children.push_back(pid);
    }
  }
  ~CoreLoad() {
    for (pid_t pid : m_children) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  CoreLoad(const CoreLoad&) = delete;
  CoreLoad& operator=(const CoreLoad&) = delete;

 private:
  std::vector<pid_t> m_children;
};

// The two conditions: the benchmarks of each run with its load in place.
struct Condition {
  const char* name;
  long busyProcesses;
};
const Condition kConditions[] = {{"quiet", 0}, {"loaded", sysconf(_SC_NPROCESSORS_ONLN)}};
std::unique_ptr<CoreLoad> g_load;
int g_condition = -1;

void enter(int condition) {
  if (condition == g_condition) return;
  g_load.reset();
  g_load = std::make_unique<CoreLoad>(kConditions[condition].busyProcesses);
  g_condition = condition;
  g_current = &g_figures[condition];
  std::printf("\n%s (%ld busy processes), load average at the start: %s\n",
              kConditions[condition].name, kConditions[condition].busyProcesses,
              loadAverage().constData());
}

void registerCondition(int condition) {
  auto timed = [condition](const char* name, void (*run)(benchmark::State&), int iterations) {
    const std::string fullName = std::string(name) + "/" + kConditions[condition].name;
    benchmark::RegisterBenchmark(fullName.c_str(),
                                 [condition, run](benchmark::State& state) {
                                   enter(condition);
                                   run(state);
                                 })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
  };
  timed("LogHandOver", LogHandOver, 5);
  timed("LogHandOverLiteralPoll", LogHandOverLiteralPoll, 1);
  timed("SilentLibrary", SilentLibrary, 1);
}

void printSummary(const char* name, const Figures& figures, double goal) {
  const double bareQt = median(figures.bareQt);
  const double log = median(figures.log);
  const double poll = median(figures.poll);
  std::printf("\n%s\n", name);
  std::printf("%-52s %12.2f\n", "bare blocking call, Qt, us per call", bareQt);
  std::printf("%-52s %12.2f\n", "log hand-over, us per piece of 20,000", log);
  std::printf("%-52s %12.2f\n", "hand-over into a plain list, us per piece",
              median(figures.plainList));
  std::printf("%-52s %12.2f\n", "literal 10 ms poll, us per piece of 200", poll);
  if (bareQt <= 0 || log <= 0 || poll <= 0) return;  // a filtered run
  std::printf("%-52s %12.2f  (goal <= %.1f: %s)\n", "hand-over / bare Qt blocking call",
              log / bareQt, goal, verdict(log / bareQt <= goal));
  std::printf("%-52s %12.2f\n", "hand-over into a plain list / bare Qt call",
              median(figures.plainList) / bareQt);
  std::printf("%-52s %12.0f  (goal >= 100: %s)\n", "literal poll / hand-over", poll / log,
              verdict(poll / log >= 100.0));
  const double repaints = median(figures.repaintsPerSecond);
  std::printf("%-52s %12.1f  (goal 20 to 60: %s)\n", "log repaints per second during the burst",
              repaints, verdict(repaints >= 20 && repaints <= 60));
  const double idle = median(figures.idleCpu);
  std::printf("%-52s %11.2f%%  (goal < 1%%: %s)\n",
              "process CPU while the library is silent, of one CPU", idle, verdict(idle < 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Window window;
  g_window = &window;
  benchmark::Initialize(&argc, argv);
  registerCondition(0);
  registerCondition(1);
  benchmark::RunSpecifiedBenchmarks();
  g_load.reset();
  benchmark::Shutdown();
  printSummary("quiet machine", g_figures[0], 1.5);
  printSummary("every core loaded by a second process", g_figures[1], 2.0);
  printStalls();
  std::printf("\nload average at the end: %s\n", loadAverage().constData());
  return 0;
}
