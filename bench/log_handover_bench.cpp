// How fast the output of a programming call reaches the log while the window stays live: a
// worker prints 20,000 pieces into the real log of an offscreen window, measured against a bare
// blocking call onto the UI thread and against waiting in literal 10 ms polls.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "firmware/FlashLibraries.h"
#include "platform/UiThread.h"
#include "programming/FamilyThreads.h"
#include "programming/PlainTextLog.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgressLog.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPieces = 20000;
constexpr int kPolledPieces = 200;

// A flashing library whose programming call runs a given body on the worker thread.
class ScriptedLibrary : public DunroFlashLibrary {
 public:
  std::function<void()> body;
  int32_t register_printf_callback(printf_callback_t) override { return 0; }
  int32_t GetEan(int32_t, int32_t*, int32_t*, int32_t*) override { return 0; }
  int32_t matchIni(const QString&, int32_t, int32_t, int32_t) override { return 1; }
  int32_t SetFilename(const QString&) override { return 0; }
  int32_t DoProgram(int32_t) override {
    body();
    return 0;
  }
  int32_t cleanup_and_reset(int32_t) override { return 0; }
};

// Pieces as a library prints them: a line begun, then finished by the next piece.
std::vector<QByteArray> makePieces(int count) {
  std::vector<QByteArray> pieces;
  pieces.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0)
      pieces.push_back("Writing block " + QByteArray::number(i / 2 + 1) + " of " +
                       QByteArray::number(count / 2) + "...");
    else
      pieces.push_back(" ok\n");
  }
  return pieces;
}

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The update page's log in a shown top-level window.
struct Window {
  Window() {
    window.resize(800, 433);
    log.setGeometry(0, 132, 792, 237);
    log.setFont(QFont(QStringLiteral("Liberation Mono"), 8));
    log.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log.viewport()->installEventFilter(&counter);
    setMainWindowLog(&lines);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  ~Window() { setMainWindowLog(nullptr); }

  QWidget window;
  QPlainTextEdit log{&window};
  PlainTextLog lines{&log};
  PaintCounter counter;
};

Window* g_window = nullptr;

class NoView : public ProgramView {
 public:
  void disableBack() override {}
  void disableStartUpgrade() override {}
};

struct Run {
  double seconds;
  int paints;
};

// Runs one worker whose programming call is `body`, waited for by `wait`, and times it.
Run runWorker(const std::function<void()>& body, const std::function<void(TProgramThread&)>& wait) {
  g_window->lines.flush();
  g_window->log.clear();
  PartialLine = false;
  QCoreApplication::processEvents();
  ScriptedLibrary library;
  library.body = body;
  TDunroThread worker(library, QString(), 1);
  CurrentProgramThread = &worker;
  const int paintsBefore = g_window->counter.paints;
  QElapsedTimer timer;
  timer.start();
  wait(worker);
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  CurrentProgramThread = nullptr;
  return {seconds, g_window->counter.paints - paintsBefore};
}

void waitAsTheProgramDoes(TProgramThread& worker) {
  NoView view;
  ProgramNonblocking(worker, view);
}

// The wait done literally: up to 10 ms on the event, then the pending events, again and again.
void waitInPolls(TProgramThread& worker) {
  worker.Resume();
  worker.DoneEvent.wait();
  worker.StartEvent.set();
  while (!worker.DoneEvent.waitFor(10ms)) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

std::function<void()> printing(int count) {
  return [pieces = makePieces(count)] {
    for (const QByteArray& piece : pieces) PrintfCallback(piece.constData());
  };
}

std::function<void()> bareCalls(int count) {
  return [count] {
    for (int i = 0; i < count; ++i) runOnUiThread([] {});
  };
}

// Per-piece times of every iteration, and repaint rates; the summary takes the medians.
struct Figures {
  std::vector<double> logMicros, bareMicros, pollMicros, repaintsPerSecond;
};
Figures g_figures;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void report(benchmark::State& state, const Run& run, int count, std::vector<double>& micros) {
  state.SetIterationTime(run.seconds);
  micros.push_back(run.seconds * 1e6 / count);
  state.counters["us_per_piece"] = micros.back();
  state.counters["repaints_per_s"] = run.paints / run.seconds;
}

void LogHandOver(benchmark::State& state) {
  for (auto _ : state) {
    const Run run = runWorker(printing(kPieces), waitAsTheProgramDoes);
    // Figures of a log that lost text would mean nothing.
    const QString expectedLast = QStringLiteral("Writing block %1 of %1... ok").arg(kPieces / 2);
    if (g_window->lines.count() != kPieces / 2 || g_window->lines.lastLine() != expectedLast) {
      state.SkipWithError("the log does not hold every piece");
      break;
    }
    report(state, run, kPieces, g_figures.logMicros);
    g_figures.repaintsPerSecond.push_back(run.paints / run.seconds);
  }
}

void BareBlockingCall(benchmark::State& state) {
  for (auto _ : state)
    report(state, runWorker(bareCalls(kPieces), waitAsTheProgramDoes), kPieces,
           g_figures.bareMicros);
}

void LogHandOverLiteralPoll(benchmark::State& state) {
  for (auto _ : state)
    report(state, runWorker(printing(kPolledPieces), waitInPolls), kPolledPieces,
           g_figures.pollMicros);
}

const char* verdict(bool met) {
  return met ? "met" : "NOT MET";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Window window;
  g_window = &window;

  benchmark::RegisterBenchmark("BareBlockingCall", BareBlockingCall)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LogHandOver", LogHandOver)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LogHandOverLiteralPoll", LogHandOverLiteralPoll)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double logMicros = median(g_figures.logMicros);
  const double bareMicros = median(g_figures.bareMicros);
  const double pollMicros = median(g_figures.pollMicros);
  const double repaintsPerSecond = median(g_figures.repaintsPerSecond);
  if (logMicros <= 0 || bareMicros <= 0 || pollMicros <= 0) return 0;  // a filtered run
  const double ratioToBare = logMicros / bareMicros;
  const double speedUp = pollMicros / logMicros;
  std::printf("\n%-44s %12s\n", "per piece (median of the iterations)", "microseconds");
  std::printf("%-44s %12.2f\n", "bare blocking call onto the UI thread", bareMicros);
  std::printf("%-44s %12.2f\n", "log hand-over, 20,000 pieces", logMicros);
  std::printf("%-44s %12.2f\n", "log hand-over, literal 10 ms poll, 200 pieces", pollMicros);
  std::printf("\n%-44s %12.2f  (goal <= 2: %s)\n", "hand-over / bare call", ratioToBare,
              verdict(ratioToBare <= 2.0));
  std::printf("%-44s %12.0f  (goal >= 100: %s)\n", "literal poll / hand-over", speedUp,
              verdict(speedUp >= 100.0));
  std::printf("%-44s %12.1f  (goal 20 to 60: %s)\n", "log repaints per second during the burst",
              repaintsPerSecond, verdict(repaintsPerSecond >= 20 && repaintsPerSecond <= 60));
  return 0;
}
