// The programming run with recording libraries and platform: the order of everything it does,
// the thread of each call, the current folder at each library call, status texts, tones,
// button states, the log, the error frame, and closing during a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "VectorLog.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/MockFlashLibraries.h"
#include "platform/UiThread.h"
#include "programming/ProgrammingRun.h"
#include "programming/ProgressLog.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using testing::_;
using testing::AnyNumber;

// Everything the run does, in order, from every fake; calls off the UI thread are marked.
class Journal {
 public:
  // The lock is needed because programming calls arrive on a worker thread while the others come
  // from the UI thread. The thread is asked for here, in the caller, so an entry such as
  // "DoProgram(5) in /firmware [worker]" tells where the call ran.
  void add(const QString& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry.toStdString() + (isUiThread() ? "" : " [worker]"));
  }
  Lines entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
  }

 private:
  mutable std::mutex m_mutex;
  Lines m_entries;
};

// Each call leaves a journal entry, and the button calls also change the fields that buttons()
// reads. A case can so check both the order of the calls and the state they leave.
class JournalRunView : public RunView {
 public:
  explicit JournalRunView(Journal& journal) : m_journal(journal) {}
  bool throwOnDisableStartUpgrade = false;

  void disableBack() override { log("Back disabled"), back = "disabled"; }
  // The entry and the state are written before the throw, so in the DisableStartUpgrade case the
  // journal still shows "Start Upgrade disabled" and the button counts as disabled.
  void disableStartUpgrade() override {
    log("Start Upgrade disabled"), start = "disabled";
    if (throwOnDisableStartUpgrade) throw std::runtime_error("widget error");
  }
  void setStatusText(const QString& text) override { m_journal.add(u"status: " + text); }
  void setCloseEnabled(bool enabled) override {
    log(enabled ? "Close enabled" : "Close disabled"), closeEnabled = enabled;
  }
  void hideBackAndNext() override { log("Back and Next hidden"), back = next = "hidden"; }
  // Also enables Close, which the run disabled in its setup; the "Close enabled" of the cleanup
  // comes later and changes nothing more.
  void makeCloseTheDefault() override {
    log("Close made the default"), closeEnabled = closeDefault = true;
  }
  void processPendingMessages() override { log("messages handled"); }
  void setProgress(int finished, int selected) override {
    m_journal.add(QStringLiteral("progress %1/%2").arg(finished).arg(selected));
  }
  // The entry depends on the flag at the time of the call. "list rebuilt" in kCleanup therefore
  // also shows that DoNotUpdateList was turned off before the list was updated.
  void UpdateDeviceList() override { log(m_doNotUpdateList ? "list kept" : "list rebuilt"); }
  void setDoNotUpdateList(bool on) override {
    log(on ? "DoNotUpdateList on" : "DoNotUpdateList off"), m_doNotUpdateList = on;
  }
  void setFinished() override { log("Finished"); }

  std::string buttons() const {
    return "Back " + back + ", Next " + next + ", Start Upgrade " + start + ", Close " +
           (closeEnabled ? "enabled" : "disabled") + (closeDefault ? " default focused" : "");
  }

  // The update page before a run with selected devices.
  std::string back = "enabled", next = "disabled", start = "enabled";
  bool closeEnabled = true, closeDefault = false;

 private:
  void log(const char* entry) { m_journal.add(QString::fromUtf8(entry)); }
  Journal& m_journal;
  bool m_doNotUpdateList = false;
};

class JournalTones : public Tones {
 public:
  explicit JournalTones(Journal& journal) : m_journal(journal) {}
  void beep(int frequencyHz, int durationMs) override {
    m_journal.add(QStringLiteral("tone %1/%2").arg(frequencyHz).arg(durationMs));
  }

 private:
  Journal& m_journal;
};

class JournalCursor : public ScreenCursor {
 public:
  explicit JournalCursor(Journal& journal) : m_journal(journal) {}
  void showHourglass() override { m_journal.add(QStringLiteral("hourglass")); }
  void showDefault() override { m_journal.add(QStringLiteral("default cursor")); }

 private:
  Journal& m_journal;
};

class JournalFolder : public FakeCurrentFolder {
 public:
  explicit JournalFolder(Journal& journal) : m_journal(journal) {}
  // The entry is written after the base class has changed folder, so "cd marvo" means the folder
  // was entered, and a refusal reads "cd marvo failed". The exception is passed on unchanged,
  // since the run's own handling of it is what the case tests.
  void set(const QString& to) override {
    try {
      FakeCurrentFolder::set(to);
    } catch (const FolderError&) {
      m_journal.add(u"cd " + to + u" failed");
      throw;
    }
    m_journal.add(u"cd " + to);
  }

 private:
  Journal& m_journal;
};

// Resolves by a table of tags and applies a tag as the firmware code does: a subfolder tag is
// entered, then the family's package file is selected.
class TableResolver : public PackageResolver {
 public:
  TableResolver(Journal& journal, CurrentFolder& folder, FlashLibraries libraries)
      : m_journal(journal), m_folder(folder), m_libraries(libraries) {}
  std::map<int, QString> tags;

  QString resolve(const DeviceRow& row) override {
    // The folder in the entry shows whether the run is back in the working folder before each
    // device: after a package in /firmware/mzorva the next resolve must again read "in /firmware".
    m_journal.add(u"resolve " + row.index + u" in " + m_folder.get());
    // A device without a tag in the table throws std::out_of_range here, so the harness fills in a
    // tag for each device it lists.
    return tags.at(row.deviceIndex());
  }
  void apply(const QString& tag, DeviceFamily family) override {
    // There is no check for "unknown". If that tag arrived here, the journal would gain a "cd
    // unknown" entry and the comparison would fail.
    if (tag != u"currentdir") m_folder.set(tag);
    if (family == DeviceFamily::Newer)
      m_libraries.zorva.SetFilenameZorva(QStringLiteral("zorvaflash.ini"));
    else
      m_libraries.dunro.SetFilename(QStringLiteral("dunroflash.ini"));
  }

 private:
  Journal& m_journal;
  CurrentFolder& m_folder;
  FlashLibraries m_libraries;
};

// Where a run is made to fail by an exception. EnterFolder refuses the folder marvo alone,
// SelectPackage throws from both selecting calls, and DisableStartUpgrade throws from the view. A
// device that fails to program is not a fault in this sense: that is set by Device::result.
enum class Fault { None, EnterFolder, SelectPackage, DisableStartUpgrade };

// result is what the programming call returns: 0 is success, and the cases use 3 and -1 as
// failures. The index is the key for tags and results, so two devices of one case must not share
// it.
struct Device {
  const char* driver;
  int index;
  bool selected;
  const char* tag;
  int32_t result;
};

// A run over the given devices with every collaborator recording into one journal. Programming
// a device prints "programming <index>"; restarting prints text that must not be shown.
class RunHarness {
 public:
  // Members are constructed in the order of their declaration, not of this list. The journal comes
  // first there because view, tones, cursor, folder and resolver keep references to it, and run
  // comes after the objects it is given.
  RunHarness(const std::vector<Device>& devices, Fault fault, QWidget* window = nullptr)
      : view(journal),
        tones(journal),
        cursor(journal),
        folder(journal),
        resolver(journal, folder, {dunro, zorva}),
        run(list, {dunro, zorva}, resolver, folder, tones, cursor, view, window) {
    for (const Device& d : devices) {
      list.add(QString::fromUtf8(d.driver), d.index, d.selected);
      resolver.tags[d.index] = QString::fromUtf8(d.tag);
      results[d.index] = d.result;
    }
    // Assigned directly instead of through set(), so the journal does not start with a "cd" entry.
    folder.folder = QStringLiteral("/firmware");  // the working folder at the start
    // One folder is refused, so a case can let its first device succeed in mzorva and fail at the
    // second in marvo.
    if (fault == Fault::EnterFolder) folder.failOn = QStringLiteral("marvo");
    view.throwOnDisableStartUpgrade = fault == Fault::DisableStartUpgrade;
    const bool throwOnSelect = fault == Fault::SelectPackage;

    // These expectations set neither a count nor an order: the journal comparison covers both. The
    // strict mocks still reject the calls left out here, GetEan, matchIni and their zorva
    // counterparts, so packages have to be resolved through TableResolver.
    EXPECT_CALL(zorva, register_printf_callback_zorva(_))
        .Times(AnyNumber())
        .WillRepeatedly([this](printf_callback_t callback) {
          // A wrong callback gives a different entry and not an error on the spot, so it appears
          // as a difference in the journal.
          return add(callback == PrintfCallback ? "register_printf_callback_zorva(PrintfCallback)"
                                                : "register_printf_callback_zorva(other)");
        });
    EXPECT_CALL(dunro, register_printf_callback(_))
        .Times(AnyNumber())
        .WillRepeatedly([this](printf_callback_t callback) {
          return add(callback == PrintfCallback ? "register_printf_callback(PrintfCallback)"
                                                : "register_printf_callback(other)");
        });
    EXPECT_CALL(zorva, SetFilenameZorva(_))
        .Times(AnyNumber())
        .WillRepeatedly([this, throwOnSelect](const QString& name) {
          // Written before the throw, so the journal shows the call that failed and the folder it
          // was made in.
          journal.add(u"SetFilenameZorva(" + name + u") in " + folder.get());
          if (throwOnSelect) throw std::runtime_error("conversion error");
          return 0;
        });
    EXPECT_CALL(dunro, SetFilename(_))
        .Times(AnyNumber())
        .WillRepeatedly([this, throwOnSelect](const QString& name) {
          journal.add(u"SetFilename(" + name + u") in " + folder.get());
          if (throwOnSelect) throw std::runtime_error("conversion error");
          return 0;
        });
    EXPECT_CALL(zorva, DoProgramZorva(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const QString& driver, int32_t index) {
          // The folder is read inside the call, on the thread that makes it, and so is the one in
          // force while the device is programmed.
          journal.add(QStringLiteral("DoProgramZorva(%1, %2) in %3")
                          .arg(driver)
                          .arg(index)
                          .arg(folder.get()));
          return program(index);
        });
    EXPECT_CALL(dunro, DoProgram(_)).Times(AnyNumber()).WillRepeatedly([this](int32_t index) {
      journal.add(QStringLiteral("DoProgram(%1) in %2").arg(index).arg(folder.get()));
      return program(index);
    });
    // Restart entries carry no [worker] mark in the expected journals, so these calls must be made
    // on the UI thread.
    EXPECT_CALL(zorva, cleanup_and_reset_zorva(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const QString& driver, int32_t index) {
          journal.add(QStringLiteral("cleanup_and_reset_zorva(%1, %2)").arg(driver).arg(index));
          return restart();
        });
    EXPECT_CALL(dunro, cleanup_and_reset(_))
        .Times(AnyNumber())
        .WillRepeatedly([this](int32_t index) {
          journal.add(QStringLiteral("cleanup_and_reset(%1)").arg(index));
          return restart();
        });
  }

  Journal journal;
  FakeDeviceListView list;
  testing::StrictMock<MockDunroFlashLibrary> dunro;
  testing::StrictMock<MockZorvaFlashLibrary> zorva;
  JournalRunView view;
  JournalTones tones;
  JournalCursor cursor;
  JournalFolder folder;
  TableResolver resolver;
  ProgrammingRun run;
  VectorLog log{{QStringLiteral("earlier run")}};
  std::map<int, int32_t> results;
  // Hooks for a test to act in the middle of a run. The first is called on the worker thread, so
  // what it touches must allow that; the second is called on the UI thread.
  std::function<void()> whileProgramming = [] {};
  std::function<void()> whileRestarting = [] {};

 private:
  int32_t add(const char* entry) {
    journal.add(QString::fromUtf8(entry));
    return 0;
  }
  // The hook runs first, then the output, then the result. A failing device prints its line too,
  // which is why "programming 8" is in the log of SecondFailsToProgram although device 8 returns
  // 3. The temporary bytes live until the callback returns.
  int32_t program(int32_t index) {
    whileProgramming();
    PrintfCallback(QStringLiteral("programming %1\n").arg(index).toUtf8().constData());
    return results.at(index);
  }
  // Prints through the same callback as program(). No expected log has a "restarted" line, so the
  // run must have stopped showing output by then.
  int32_t restart() {
    whileRestarting();
    PrintfCallback("restarted\n");
    return 0;
  }
};

Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What a run with at least one selected device does before it turns to the first: with two
// selected, the last line is "progress 0/2". The list is held and Close disabled before the
// callbacks are registered.
Lines setup(int selected) {
  return {"DoNotUpdateList on",
          "Close disabled",
          "hourglass",
          "status: Programming...",
          "register_printf_callback_zorva(PrintfCallback)",
          "register_printf_callback(PrintfCallback)",
          "progress 0/" + std::to_string(selected)};
}

// The end of a run in which each selected device was programmed. It starts by repeating the full
// count, so "progress 2/2" stands twice in the journal, once after the last device and again after
// the restarts.
Lines successReport(int selected) {
  const std::string n = std::to_string(selected);
  return {"progress " + n + "/" + n,
          "status: Success!",
          "messages handled",
          "tone 523/200",
          "tone 659/200",
          "tone 784/200",
          "tone 1046/400",
          "Back and Next hidden",
          "Close made the default",
          "Finished"};
}

// One failed device or missing package is enough for this report. The buttons are not touched:
// there is no "Back and Next hidden", no default button and no "Finished".
Lines failureReport(int selected) {
  const std::string n = std::to_string(selected);
  return {"progress " + n + "/" + n, "status: Failure!", "messages handled", "tone 262/400"};
}

// Shared by success, failure and an exception alike, and absent when nothing is selected. The flag
// goes off before the list is updated; otherwise the last entry would be "list kept".
const Lines kCleanup = {"default cursor", "DoNotUpdateList off", "Close enabled", "list rebuilt"};

const std::string kSucceeded =
    "Back hidden, Next hidden, Start Upgrade disabled, Close enabled default focused";
// Without full success, nothing turns Back and Start Upgrade on again once a device has reached
// the programming step.
const std::string kFailedAfterProgramming =
    "Back disabled, Next disabled, Start Upgrade disabled, Close enabled";
// For runs that end without reaching the step that disables the buttons, such as
// FirstHasNoPackage, where no device is programmed.
const std::string kAsBefore = "Back enabled, Next disabled, Start Upgrade enabled, Close enabled";

// Each device is resolved, selected and programmed in its package's folder, and the folder is
// restored before the next. Restarts wait until both are done. The first nine lines belong to
// device 3, and FolderCannotBeEnteredEndsTheRunQuietly copies them by that number, so a line added
// there means changing the 9 as well.
const Lines kTwoDevicesProgrammed = {
    "status: Programming device 3...",
    "resolve 3 in /firmware",
    "cd mzorva",
    "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
    "Back disabled",
    "Start Upgrade disabled",
    "DoProgramZorva(tolmi, 3) in /firmware/mzorva [worker]",
    "cd /firmware",
    "progress 1/2",
    "status: Programming device 5...",
    "resolve 5 in /firmware",
    "SetFilename(dunroflash.ini) in /firmware",
    "Back disabled",
    "Start Upgrade disabled",
    "DoProgram(5) in /firmware [worker]",
    "cd /firmware",
    "progress 2/2",
    "status: Restarting device 3...",
    "cleanup_and_reset_zorva(tolmi, 3)",
    "status: Restarting device 5...",
    "cleanup_and_reset(5)",
};
const std::vector<Device> kTwoDevices = {{"tolmi", 3, true, "mzorva", 0},
                                         {"tolmu", 5, true, "currentdir", 0}};

// The input and the expected results of one run. log holds the lines after "earlier run", which
// the harness puts in beforehand.
struct RunCase {
  const char* name;
  std::vector<Device> devices;
  Fault fault;
  Lines journal;
  std::string buttons;
  QStringList log;
};

void PrintTo(const RunCase& c, std::ostream* os) {
  *os << c.name;
}

class Run : public testing::TestWithParam<RunCase> {};

TEST_P(Run, DoesEverythingInOrder) {
  const RunCase& c = GetParam();
  RunHarness h(c.devices, c.fault);
  PartialLine = true;  // an earlier run left its last line open: the run starts a new line

  h.run.ProgramBtnClick();

  EXPECT_EQ(h.journal.entries(), c.journal);
  EXPECT_EQ(h.view.buttons(), c.buttons);
  EXPECT_EQ(h.log.lines, QStringList{QStringLiteral("earlier run")} + c.log);
  EXPECT_EQ(h.folder.get(), QStringLiteral("/firmware"));
  // The pointer is shared by all runs, so one left behind by a run that ended in an exception
  // would still be there for the next.
  EXPECT_EQ(CurrentProgramThread.load(), nullptr);
}

// After the first failure the remaining devices are still resolved and known packages selected,
// but not programmed; the restarts cover all selected devices. In ThreeDevicesFirstFailing device
// 1 returns -1 and sounds 262/100, device 2 has no package and sounds it again, device 4 enters
// mzorva without a DoProgramZorva, and then 1, 2 and 4 are restarted. An exception ends a run
// differently: the folder goes back to /firmware and the cleanup follows, with no restarts, report
// or error tone, even if a device was already programmed.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Run,
    testing::Values(
        RunCase{"TwoDevicesSucceed",
                kTwoDevices,
                Fault::None,
                join({setup(2), kTwoDevicesProgrammed, successReport(2), kCleanup}),
                kSucceeded,
                {QStringLiteral("programming 3"), QStringLiteral("programming 5")}},
        RunCase{"FirstHasNoPackage",
                {{"tolmi", 3, true, "unknown", 0}, {"tolmu", 5, true, "currentdir", 0}},
                Fault::None,
                join({setup(2),
                      {"status: Programming device 3...", "resolve 3 in /firmware", "tone 262/100",
                       "cd /firmware", "progress 1/2", "status: Programming device 5...",
                       "resolve 5 in /firmware", "SetFilename(dunroflash.ini) in /firmware",
                       "cd /firmware", "progress 2/2", "status: Restarting device 3...",
                       "cleanup_and_reset_zorva(tolmi, 3)", "status: Restarting device 5...",
                       "cleanup_and_reset(5)"},
                      failureReport(2),
                      kCleanup}),
                kAsBefore,
                {}},
        RunCase{"SecondFailsToProgram",
                {{"tolmu", 5, true, "marvo", 0}, {"tolmir", 8, true, "currentdir", 3}},
                Fault::None,
                join({setup(2),
                      {"status: Programming device 5...",
                       "resolve 5 in /firmware",
                       "cd marvo",
                       "SetFilename(dunroflash.ini) in /firmware/marvo",
                       "Back disabled",
                       "Start Upgrade disabled",
                       "DoProgram(5) in /firmware/marvo [worker]",
                       "cd /firmware",
                       "progress 1/2",
                       "status: Programming device 8...",
                       "resolve 8 in /firmware",
                       "SetFilenameZorva(zorvaflash.ini) in /firmware",
                       "Back disabled",
                       "Start Upgrade disabled",
                       "DoProgramZorva(tolmir, 8) in /firmware [worker]",
                       "tone 262/100",
                       "cd /firmware",
                       "progress 2/2",
                       "status: Restarting device 5...",
                       "cleanup_and_reset(5)",
                       "status: Restarting device 8...",
                       "cleanup_and_reset_zorva(tolmir, 8)"},
                      failureReport(2),
                      kCleanup}),
                kFailedAfterProgramming,
                {QStringLiteral("programming 5"), QStringLiteral("programming 8")}},
        RunCase{"ThreeDevicesFirstFailing",
                {{"tolmi", 1, true, "currentdir", -1},
                 {"tolmu", 2, true, "unknown", 0},
                 {"tolmir", 4, true, "mzorva", 0}},
                Fault::None,
                join({setup(3),
                      {"status: Programming device 1...",
                       "resolve 1 in /firmware",
                       "SetFilenameZorva(zorvaflash.ini) in /firmware",
                       "Back disabled",
                       "Start Upgrade disabled",
                       "DoProgramZorva(tolmi, 1) in /firmware [worker]",
                       "tone 262/100",
                       "cd /firmware",
                       "progress 1/3",
                       "status: Programming device 2...",
                       "resolve 2 in /firmware",
                       "tone 262/100",
                       "cd /firmware",
                       "progress 2/3",
                       "status: Programming device 4...",
                       "resolve 4 in /firmware",
                       "cd mzorva",
                       "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
                       "cd /firmware",
                       "progress 3/3",
                       "status: Restarting device 1...",
                       "cleanup_and_reset_zorva(tolmi, 1)",
                       "status: Restarting device 2...",
                       "cleanup_and_reset(2)",
                       "status: Restarting device 4...",
                       "cleanup_and_reset_zorva(tolmir, 4)"},
                      failureReport(3),
                      kCleanup}),
                kFailedAfterProgramming,
                {QStringLiteral("programming 1")}},
        RunCase{"PackageInSecondOlderSubfolder",
                {{"tolmu", 7, true, "marvov2", 0}},
                Fault::None,
                join({setup(1),
                      {"status: Programming device 7...", "resolve 7 in /firmware", "cd marvov2",
                       "SetFilename(dunroflash.ini) in /firmware/marvov2", "Back disabled",
                       "Start Upgrade disabled", "DoProgram(7) in /firmware/marvov2 [worker]",
                       "cd /firmware", "progress 1/1", "status: Restarting device 7...",
                       "cleanup_and_reset(7)"},
                      successReport(1),
                      kCleanup}),
                kSucceeded,
                {QStringLiteral("programming 7")}},
        RunCase{
            "SelectedRowBetweenUnselectedRows",
            {{"tolmi", 1, false, "currentdir", 0},
             {"tolmu", 2, true, "currentdir", 0},
             {"tolmir", 4, false, "currentdir", 0}},
            Fault::None,
            join({setup(1),
                  {"status: Programming device 2...", "resolve 2 in /firmware",
                   "SetFilename(dunroflash.ini) in /firmware", "Back disabled",
                   "Start Upgrade disabled", "DoProgram(2) in /firmware [worker]", "cd /firmware",
                   "progress 1/1", "status: Restarting device 2...", "cleanup_and_reset(2)"},
                  successReport(1),
                  kCleanup}),
            kSucceeded,
            {QStringLiteral("programming 2")}},
        RunCase{"NoSelectedRowReportsNothingButTheEmptySelection",
                {{"tolmi", 1, false, "currentdir", 0}, {"tolmu", 2, false, "currentdir", 0}},
                Fault::None,
                {"status: No devices are selected.", "Start Upgrade disabled"},
                "Back enabled, Next disabled, Start Upgrade disabled, Close enabled",
                {}},
        RunCase{"FolderCannotBeEnteredEndsTheRunQuietly",
                {{"tolmi", 3, true, "mzorva", 0}, {"tolmu", 5, true, "marvo", 0}},
                Fault::EnterFolder,
                join({setup(2),
                      Lines(kTwoDevicesProgrammed.begin(), kTwoDevicesProgrammed.begin() + 9),
                      {"status: Programming device 5...", "resolve 5 in /firmware",
                       "cd marvo failed", "cd /firmware"},
                      kCleanup}),
                kFailedAfterProgramming,
                {QStringLiteral("programming 3")}},
        RunCase{"ErrorInsideSubfolderChangesBackToTheWorkingFolder",
                {{"tolmu", 5, true, "marvov2", 0}},
                Fault::SelectPackage,
                join({setup(1),
                      {"status: Programming device 5...", "resolve 5 in /firmware", "cd marvov2",
                       "SetFilename(dunroflash.ini) in /firmware/marvov2", "cd /firmware"},
                      kCleanup}),
                kAsBefore,
                {}},
        RunCase{"ErrorWhileWorkerIsCurrentFreesItUnprogrammed",
                {{"tolmi", 3, true, "mzorva", 0}},
                Fault::DisableStartUpgrade,
                join({setup(1),
                      {"status: Programming device 3...", "resolve 3 in /firmware", "cd mzorva",
                       "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva", "Back disabled",
                       "Start Upgrade disabled", "cd /firmware"},
                      kCleanup}),
                "Back disabled, Next disabled, Start Upgrade disabled, Close enabled",
                {}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A close request while a device is programmed: the window stays, the run goes on to its end,
// and then the window closes and the application's loop ends with code 0. (A quit request
// closes the windows first, so it is held back as well.)
struct CloseCase {
  const char* name;
  bool closeBox;  // else a quit request
};

class CloseDuringRun : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringRun, RunGoesOnToItsEndThenTheProgramEnds) {
  QWidget window;
  // Showing the widget creates the window that windowHandle() returns later; its closing is also
  // what ends the application's loop.
  window.show();
  RunHarness h(kTwoDevices, Fault::None, &window);
  bool requested = false;
  h.whileProgramming = [&] {
    // Two devices are programmed, so the hook is called twice; exchange gives false the first time
    // and true afterwards, which leaves one request, made during device 3.
    if (std::exchange(requested, true)) return;
    if (GetParam().closeBox)
      QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
    else
      QCoreApplication::quit();
  };
  std::vector<bool> visibleWhileRestarting;
  // Restarts come after both devices, and so after the request: a window closed too early would
  // show as false here.
  h.whileRestarting = [&] { visibleWhileRestarting.push_back(window.isVisible()); };
  bool runEnded = false;
  // A zero timer starts the run from inside exec(), so that the close at its end has a running
  // loop to finish.
  QTimer::singleShot(0, [&] {
    h.run.ProgramBtnClick();
    runEnded = true;
  });
  // Code 99 fails the exit code check, so a window that stays open gives a failed test instead of
  // a hang.
  QTimer::singleShot(20s, [] { QCoreApplication::exit(99); });  // only if the end was lost

  const int exitCode = QCoreApplication::exec();

  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(runEnded);
  // The same journal as in TwoDevicesSucceed: the request neither shortens the run nor adds a
  // step.
  EXPECT_EQ(h.journal.entries(),
            join({setup(2), kTwoDevicesProgrammed, successReport(2), kCleanup}));
  EXPECT_EQ(visibleWhileRestarting, (std::vector<bool>{true, true}));
  EXPECT_FALSE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseDuringRun,
                         testing::Values(CloseCase{"CloseBox", true}, CloseCase{"Quit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
