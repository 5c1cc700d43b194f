// Device-list operations at 1, 64 and 1,024 rows: rebuild, Select All and the release-notes page,
// over the simulated libraries on a generated bench and over in-memory libraries.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "app/ReleaseNotesPage.h"
#include "devices/DeviceListRebuild.h"
#include "devices/DeviceListTree.h"
#include "devices/DeviceModel.h"
#include "devices/DriverLibrary.h"
#include "devices/qeldrv32.h"
#include "firmware/FlashLibraries.h"
#include "mocks/FakeDriverLibrary.h"
#include "mocks/FakePlatform.h"
#include "programming/DeviceFamilies.h"
#include "programming/FirmwarePackageResolver.h"

namespace {

// The order matters: the third name is the one benchText() gives a three-number identity, so a
// change here needs a matching change to its i % 3 test.
constexpr const char* kFamilies[] = {"tolmi", "tolmir", "tolmu"};

// Devices 0, 1 and 2 take the three names in turn and device 3 starts again at the first.
const char* familyOf(int device) { return kFamilies[device % 3]; }

// A bench of `devices` single-channel devices of the three driver names in turn, each with the
// identity of a demo package, so that the release-notes page finds a folder for every device.
QByteArray benchText(int devices) {
  QByteArray text;
  for (int i = 0; i < devices; ++i) {
    // Picks the same devices for which familyOf() returns the third name: 2, 5, 8 and so on. They
    // get the three numbers MemoryDunroLibrary reports, the others the two of MemoryZorvaLibrary,
    // so both kinds of library describe the same identities.
    const bool older = i % 3 == 2;
    text += "[device" + QByteArray::number(i) + "]\ndevice_name = Bench device " +
            QByteArray::number(i) + "\ndriver = " + familyOf(i) +
            "\ntype = 48\nindex = " + QByteArray::number(i) +
            "\nserial = " + QByteArray::number(100000 + i) +
            "\nfirmware = 1 0 2 3\nean = " + (older ? "3 1042 1" : "7301 2") + "\n\n";
  }
  return text;
}

// A working folder: a copy of the demo (its packages) and one generated bench per size.
class WorkingFolder {
 public:
  // The current folder is process-wide, so from here on relative paths resolve inside the copy and
  // the demo itself is not written to.
  WorkingFolder() {
    std::filesystem::copy(ZORVAFLASH_DEMO_DIR, m_dir.path().toStdString(),
                          std::filesystem::copy_options::recursive);
    QDir::setCurrent(m_dir.path());
  }

  // Points the simulated libraries at a bench of `devices` devices.
  void useBench(int devices) {
    const QString path = m_dir.filePath(QStringLiteral("bench_%1.ini").arg(devices));
    // Each size is generated once and reused by later calls. The QFile is closed at the end of
    // this block, so the text is on disk before the variable names it.
    if (!QFile::exists(path)) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(benchText(devices)) < 0) std::abort();
    }
    // The choice stays in force for the whole process until the next call, so every simulated
    // benchmark must set its own size first.
    qputenv("ZORVAFLASH_BENCH", QFile::encodeName(path));
  }

 private:
  QTemporaryDir m_dir;
};

class MemoryZorvaLibrary : public ZorvaFlashLibrary {
 public:
  int32_t register_printf_callback_zorva(printf_callback_t) override { return 0; }
  int32_t GetEanZorva(const QString&, int32_t, int32_t* value1, int32_t* value2) override {
    *value1 = 7301;
    *value2 = 2;
    return 0;
  }
  int32_t matchIniZorva(const QString& iniPath, int32_t, int32_t) override {
    // Zero means the device fits the package. Exactly one relative path fits, so whatever the
    // device, only that package can be found.
    return iniPath == QStringLiteral("zorvaflash.ini") ? 0 : 1;
  }
  int32_t SetFilenameZorva(const QString&) override { return 0; }
  int32_t DoProgramZorva(const QString&, int32_t) override { return 0; }
  int32_t cleanup_and_reset_zorva(const QString&, int32_t) override { return 0; }
};

class MemoryDunroLibrary : public DunroFlashLibrary {
 public:
  int32_t register_printf_callback(printf_callback_t) override { return 0; }
  int32_t GetEan(int32_t, int32_t* value1, int32_t* value2, int32_t* value3) override {
    *value1 = 3;
    *value2 = 1042;
    *value3 = 1;
    return 0;
  }
  int32_t matchIni(const QString& iniPath, int32_t, int32_t, int32_t) override {
    // The path is compared as text, backslash included; the same path with a forward slash would
    // not fit.
    return iniPath == QStringLiteral("marvo\\dunroflash.ini") ? 0 : 1;
  }
  int32_t SetFilename(const QString&) override { return 0; }
  int32_t DoProgram(int32_t) override { return 0; }
  int32_t cleanup_and_reset(int32_t) override { return 0; }
};

// The list and the release-notes page as shown windows, over either kind of library.
struct Page {
  Page() {
    auto* layout = new QVBoxLayout(&window);
    list = new DeviceListTree(devices, &window);
    layout->addWidget(list);
    window.resize(500, 600);
    window.show();
    QCoreApplication::processEvents();
  }

  DeviceModel devices;
  QWidget window;
  DeviceListTree* list;
  FakeScreenCursor cursor;
  FakeCurrentFolder folder;
  FakeDocumentOpener opener;
};

// Both point at objects on main()'s stack and are set before the benchmarks run, since benchmark
// functions receive only their state and registered arguments.
Page* g_page = nullptr;
WorkingFolder* g_folder = nullptr;

enum class Libraries { Simulated, Memory };

// Uses the same name cycle and indexes as benchText(), so memory and simulated runs list
// comparable rows.
void fillMemoryDriver(FakeDriverLibrary& driver, int devices) {
  driver.devices.clear();
  for (int i = 0; i < devices; ++i) driver.devices.push_back({familyOf(i), i});
}

// Rebuilds the list through the given driver library, and lets it repaint.
void rebuildWith(DriverLibrary& driver) {
  DeviceListRebuild(driver, g_page->devices, g_page->cursor, DeviceFamilies::builtIn())
      .UpdateDeviceList();
  QCoreApplication::processEvents();
}

// Untimed preparation for benchmarks that need a filled list. The driver lives only for this call.
void rebuild(Libraries libraries, int devices) {
  if (libraries == Libraries::Simulated) {
    g_folder->useBench(devices);
    LinkedDriverLibrary driver;
    rebuildWith(driver);
  } else {
    FakeDriverLibrary driver;
    fillMemoryDriver(driver, devices);
    rebuildWith(driver);
  }
}

// Reports time per row: the rate counts rows times iterations, and the inversion turns rows per
// second into seconds per row. With 64 rows at 0.64 ms an iteration, it gives 10 microseconds.
void perRow(benchmark::State& state, int rows) {
  state.counters["per_row"] = benchmark::Counter(
      rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool listHolds(benchmark::State& state, int rows) {
  if (g_page->devices.rowCount() == rows) return true;
  state.SkipWithError("the list does not hold every device");
  return false;
}

void Rebuild(benchmark::State& state, Libraries libraries) {
  const int devices = static_cast<int>(state.range(0));
  if (libraries == Libraries::Simulated) g_folder->useBench(devices);
  LinkedDriverLibrary linked;
  FakeDriverLibrary memory;
  fillMemoryDriver(memory, devices);
  // The cast gives both branches the common base type; without it the two unrelated classes could
  // not share one conditional expression.
  DriverLibrary& driver =
      libraries == Libraries::Simulated ? static_cast<DriverLibrary&>(linked) : memory;
  for (auto _ : state) rebuildWith(driver);
  if (listHolds(state, devices)) perRow(state, devices);
}

// The simulated library's own part of a rebuild: reading and parsing the bench file.
void SimulatorInitialise(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  g_folder->useBench(devices);
  int32_t count = 0;
  for (auto _ : state) {
    // Unloading first makes each iteration start from an unloaded library, so the initialisation
    // is measured in full.
    qelUnloadLibrary();
    qelInitializeLibrary();
    qelGetNumberOfChannels(&count);
  }
  if (count != devices) state.SkipWithError("the simulator does not list every device");
  perRow(state, devices);
}

void SelectAll(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  rebuild(Libraries::Memory, devices);
  for (auto _ : state) {
    g_page->devices.setAllSelected(true);
    QCoreApplication::processEvents();
    // Clearing the selection is kept out of the time, but it must happen: otherwise every
    // iteration after the first would select rows that are already selected.
    state.PauseTiming();
    g_page->devices.setAllSelected(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  // The loop ends with nothing selected, so the selection is made once more, untimed, to be
  // checked.
  g_page->devices.setAllSelected(true);
  if (listHolds(state, devices) && g_page->devices.selectedCount() != devices)
    state.SkipWithError("Select All left rows unselected");
  perRow(state, devices);
}

void ReleaseNotes(benchmark::State& state, Libraries libraries) {
  const int devices = static_cast<int>(state.range(0));
  rebuild(libraries, devices);
  g_page->devices.setAllSelected(true);
  LinkedDunroFlashLibrary linkedDunro;
  LinkedZorvaFlashLibrary linkedZorva;
  MemoryDunroLibrary memoryDunro;
  MemoryZorvaLibrary memoryZorva;
  FlashLibraries flash = libraries == Libraries::Simulated
                             ? FlashLibraries{linkedDunro, linkedZorva}
                             : FlashLibraries{memoryDunro, memoryZorva};
  FirmwarePackageResolver packages(flash, g_page->folder);
  ReleaseNotesPage notes(g_page->devices, packages, g_page->folder, g_page->opener);
  notes.show();
  for (auto _ : state) {
    notes.enter();
    QCoreApplication::processEvents();
  }
  if (notes.buttons().isEmpty()) state.SkipWithError("no release-notes button");
  perRow(state, devices);
}

// Each argument becomes a separate run that reads its device count from state.range(0).
void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  WorkingFolder folder;
  Page page;
  g_folder = &folder;
  g_page = &page;

  benchmark::RegisterBenchmark("Rebuild/simulated", Rebuild, Libraries::Simulated)->Apply(sizes);
  benchmark::RegisterBenchmark("SimulatorInitialise", SimulatorInitialise)->Apply(sizes);
  benchmark::RegisterBenchmark("Rebuild/memory", Rebuild, Libraries::Memory)->Apply(sizes);
  benchmark::RegisterBenchmark("SelectAll", SelectAll)->Apply(sizes);
  benchmark::RegisterBenchmark("ReleaseNotesPage/simulated", ReleaseNotes, Libraries::Simulated)
      ->Apply(sizes);
  benchmark::RegisterBenchmark("ReleaseNotesPage/memory", ReleaseNotes, Libraries::Memory)
      ->Apply(sizes);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
