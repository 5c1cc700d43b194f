// The update engine with recording libraries and platform, in two journals compared as tables:
// the calls a run makes in order (with the thread of each and the current folder at each library
// call, tones included) and the engine's signals, each placed after the call it follows; and the
// log, the error frame and stopping. A new signal is one more connection in SignalJournal and
// rows in the signal tables; the call tables do not change. What the window makes of the signals
// is checked on the real window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "VectorLog.h"
#include "firmware/FirmwarePackages.h"
#include "mocks/FakeDeviceListView.h"
#include "mocks/FakePlatform.h"
#include "mocks/FakeRunServices.h"
#include "mocks/KeptDeviceList.h"
#include "mocks/RecordingFlashLibraries.h"
#include "platform/UiThread.h"
#include "programming/DeviceFamilies.h"
#include "programming/FirmwarePackageResolver.h"
#include "programming/ProgressLog.h"
#include "programming/UpdateEngine.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using testing::_;
using testing::AnyNumber;

// What the run does, in two journals: the calls it makes on the libraries and the platform, in
// order, and the signals the window reacts to, each with the last call made before it. Calls off
// the UI thread are marked.
struct Emitted {
  std::string signal;
  std::string afterCall;  // empty before the first call
  // Member-wise equality lets whole tables be compared with one EXPECT_EQ, so a signal fails the
  // comparison for a wrong place as well as for a wrong text.
  bool operator==(const Emitted&) const = default;
};
using Signals = std::vector<Emitted>;

// GoogleTest finds this overload through the namespace of Emitted and uses it in failure messages.
// An entry prints like {progress 1/2 | after cd /firmware}, close to how the row is written in the
// expected tables.
void PrintTo(const Emitted& e, std::ostream* os) {
  *os << '{' << e.signal << " | after " << e.afterCall << '}';
}

// Entries come from the UI thread and from the thread that programs a device, so both lists sit
// behind one mutex. The readers return copies, which lets a test walk the result without holding
// the lock.
class Journal {
 public:
  // The thread is asked for here, inside the call being recorded, so the suffix tells where the
  // library or platform call really ran. DoProgram made off the UI thread becomes "DoProgram(5) in
  // /firmware [worker]", and the same call made on the UI thread would not match the tables.
  void call(const QString& entry) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(entry.toStdString() + (isUiThread() ? "" : " [worker]"));
  }
  // The last call is read under the same lock that adds the signal, so no call can slip in between
  // the two. The anchor is a copy of the call's full text, and it is an empty string when nothing
  // has been called yet, as in the run without a selection.
  void signal(const QString& entry) {
    std::lock_guard lock(m_mutex);
    m_signals.push_back({entry.toStdString(), m_calls.empty() ? std::string() : m_calls.back()});
  }
  Lines calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  Signals emitted() const {
    std::lock_guard lock(m_mutex);
    return m_signals;
  }
  // The signals alone, without their places among the calls.
  Lines signalNames() const {
    // No lock is taken here, because emitted() takes it and a std::mutex must not be locked twice
    // by one thread. The loop then runs over the returned copy.
    Lines names;
    for (const Emitted& e : emitted()) names.push_back(e.signal);
    return names;
  }

 private:
  // Mutable, because the const readers must lock it too.
  mutable std::mutex m_mutex;
  Lines m_calls;
  Signals m_signals;
};

// The device list's rebuild as the run sees it.
class JournalListUpdater : public KeptDeviceList {
 public:
  explicit JournalListUpdater(Journal& journal) : m_journal(journal) {}
  // The entry is written before the list changes, and its wording depends on the flag. The
  // scenario tables expect "DoNotUpdateList off" and then "list rebuilt"; an engine that asked for
  // the update while the flag was still on would leave "list kept" and the old rows, and the
  // comparison would fail.
  void UpdateDeviceList() override {
    m_journal.call(m_doNotUpdateList ? QStringLiteral("list kept")
                                     : QStringLiteral("list rebuilt"));
    if (!m_doNotUpdateList) rebuild();
  }
  // Journalled on each call, even when the value does not change, so a doubled switch would show
  // up as an extra entry in the call tables.
  void setDoNotUpdateList(bool on) override {
    m_journal.call(on ? QStringLiteral("DoNotUpdateList on")
                      : QStringLiteral("DoNotUpdateList off"));
    m_doNotUpdateList = on;
  }
  // Does nothing until RunHarness puts its own rebuildList here. The list belongs to the harness,
  // so this class needs no knowledge of the rows.
  std::function<void()> rebuild = [] {};

 private:
  Journal& m_journal;
  bool m_doNotUpdateList = false;
};

// Records the engine's signals that the window reacts to, and keeps the log they write. The
// events handled in the report show as "messages handled": a call queued when the result is
// shown runs there, before the tones.
class SignalJournal {
 public:
  // The connections name no receiver object, so the lambdas run directly in the thread that emits
  // and stay connected for as long as the engine exists. They capture this, so the engine must not
  // emit after this object is gone.
  SignalJournal(Journal& journal, UpdateEngine& engine, VectorLog& lines)
      : m_journal(journal), m_log(lines) {
    // One signal carries both ends of a run. The start also closes the log's open output line, so
    // the text of an earlier run stays a line of its own; the end leaves the log alone.
    QObject::connect(&engine, &UpdateEngine::runningChanged, [this](bool running) {
      if (!running) {
        log("runEnding");
        return;
      }
      log("runStarted");
      m_log.closeOutputLine();
    });
    // Each status is journalled, but only the two final texts queue a follow-up call. It is posted
    // to the application object and so waits until events are processed. In TwoDevicesSucceed it
    // must land after "cleanup_and_reset(5)"; if the tones came before the events were handled,
    // its anchor would be a tone entry instead.
    QObject::connect(&engine, &UpdateEngine::statusChanged, [this](const QString& text) {
      m_journal.signal(u"status: " + text);
      if (text == u"Success!" || text == u"Failure!")
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { log("messages handled"); },
            Qt::QueuedConnection);
    });
    // The signal is journalled before the throw, so the fault scenario still shows
    // "workerStarting". Because the connection is direct, the exception leaves through the emit
    // into the engine, which is expected to log "The update was stopped by an error: widget
    // error".
    QObject::connect(&engine, &UpdateEngine::workerStarting, [this] {
      log("workerStarting");
      if (throwOnWorkerStarting) throw std::runtime_error("widget error");
    });
    QObject::connect(&engine, &UpdateEngine::progressChanged, [this](int finished, int count) {
      m_journal.signal(QStringLiteral("progress %1/%2").arg(finished).arg(count));
    });
    // An empty text is journalled as well and gives "progress text: " with nothing behind the
    // blank, which is the row the tables expect at the start of a run.
    QObject::connect(&engine, &UpdateEngine::progressTextChanged,
                     [this](const QString& text) { m_journal.signal(u"progress text: " + text); });
    // Output and the engine's own lines go to the log and not to the journal. The signal tables
    // therefore stay the same however much a library prints, and the text is compared separately
    // through the log.
    QObject::connect(&engine, &UpdateEngine::output,
                     [this](const QString& text) { m_log.appendOutput(text); });
    QObject::connect(&engine, &UpdateEngine::ownLine,
                     [this](const QString& line) { m_log.appendOwnLine(line); });
    // Expected only in the scenarios that end in "Success!", after the last tone and before
    // "runEnding". A failed run must not have this row.
    QObject::connect(&engine, &UpdateEngine::succeeded, [this] { log("succeeded"); });
  }
  // A widget's fault in the window's reaction to the engine.
  bool throwOnWorkerStarting = false;

 private:
  void log(const char* entry) { m_journal.signal(QString::fromUtf8(entry)); }
  Journal& m_journal;
  VectorLog& m_log;
};

// Records the tones without playing them, so the durations cost the tests no time.
class JournalTones : public Tones {
 public:
  explicit JournalTones(Journal& journal) : m_journal(journal) {}
  // Frequency comes first, then duration. In the tables "tone 262/100" marks one device that
  // failed, "tone 262/400" closes a failed run, and the four rising tones from 523 to 1046 close a
  // successful one.
  void beep(int frequencyHz, int durationMs) override {
    m_journal.call(QStringLiteral("tone %1/%2").arg(frequencyHz).arg(durationMs));
  }

 private:
  Journal& m_journal;
};

class JournalLock : public RunLock {
 public:
  explicit JournalLock(Journal& journal) : m_journal(journal) {}
  // The entry depends on heldElsewhere alone and is written before the problem is looked at. A
  // lock with a problem therefore also reads "locked", though the result is Unavailable and no
  // "unlocked" is expected after it. When both fields are set, the problem decides the result.
  RunLockResult tryLock() override {
    m_journal.call(heldElsewhere ? QStringLiteral("lock refused") : QStringLiteral("locked"));
    if (!problem.isEmpty()) return {RunLockResult::Unavailable, problem};
    return {heldElsewhere ? RunLockResult::HeldByAnotherRun : RunLockResult::Taken, {}};
  }
  void unlock() override { m_journal.call(QStringLiteral("unlocked")); }
  bool heldElsewhere = false;
  QString problem;  // when set, the lock cannot be used

 private:
  Journal& m_journal;
};

// Shows where in the run sleep is held off and allowed again. The reason text passed to acquire is
// not journalled, so its wording can change without touching the tables.
class JournalInhibitor : public SleepInhibitor {
 public:
  explicit JournalInhibitor(Journal& journal) : m_journal(journal) {}
  void acquire(const QString&) override { m_journal.call(QStringLiteral("sleep inhibited")); }
  void release() override { m_journal.call(QStringLiteral("sleep allowed")); }

 private:
  Journal& m_journal;
};

class JournalFolder : public FakeCurrentFolder {
 public:
  explicit JournalFolder(Journal& journal) : m_journal(journal) {}
  // The entry is written after the base class has tried the change, so a successful one and a
  // failed one read differently: "cd mzorva" or "cd marvo failed". The error is thrown on, since
  // the engine's reaction to it is what the folder scenario checks. The path is journalled as it
  // was asked for, relative or absolute; the resulting folder shows in the "in ..." part of the
  // library calls.
  void set(const QString& to) override {
    try {
      FakeCurrentFolder::set(to);
    } catch (const FolderError&) {
      m_journal.call(u"cd " + to + u" failed");
      throw;
    }
    m_journal.call(u"cd " + to);
  }

 private:
  Journal& m_journal;
};

// The program's own resolver over the recording libraries, naming each resolution in the
// journal: the identity calls give the device index, and a package INI fits a device when it
// is the one of the device's tag in the tag table.
class JournalResolver : public PackageResolver {
 public:
  // The real resolver gets the same recording libraries and the same journalled folder as the
  // engine, so the calls it makes fall into the one journal in their true order.
  JournalResolver(Journal& journal, CurrentFolder& folder, FlashLibraries libraries)
      : m_journal(journal), m_folder(folder), m_real(libraries, folder) {}
  // Device index to package tag, filled by RunHarness from its device table and read by match().
  std::map<int, QString> tags;

  // The entry comes before the real work and names the folder current at that moment. The tables
  // expect "/firmware" for each device, so a run that did not change back after the previous
  // device's subfolder would be caught here.
  QString resolve(const DeviceRow& row) override {
    m_journal.call(u"resolve " + QString::number(row.index) + u" in " + m_folder.get());
    return m_real.resolve(row);
  }
  // Passed on without an entry of its own, as the folder changes and the SetFilename calls already
  // show what happens when a package is applied.
  bool apply(const DeviceRow& row, const QString& tag) override { return m_real.apply(row, tag); }
  QString releaseNotesCaption(const QString& tag) const override {
    return m_real.releaseNotesCaption(tag);
  }

  // What the matching calls answer for the device the identity calls named.
  int32_t match(const QString& iniPath, int32_t index) const {
    // find() rather than operator[], which would insert an empty tag and cannot be used in a const
    // method. An index that was never set up simply fits nothing.
    const auto tag = tags.find(index);
    if (tag == tags.end()) return 1;
    for (const DeviceFamily& family : DeviceFamilies::builtIn().all())
      for (const PackageLocation& package : family.packages())
        if (package.iniPath == iniPath && package.tag == tag->second) return 0;
    return 1;
  }

 private:
  Journal& m_journal;
  CurrentFolder& m_folder;
  FirmwarePackageResolver m_real;
};

// One fault per scenario, each planted in another collaborator: EnterFolder makes changing to
// "marvo" fail, SelectPackage makes each SetFilename throw, WorkerStartingThrows fails in a slot
// of the engine's signal, and Restart makes the first restart throw.
enum class Fault { None, EnterFolder, SelectPackage, WorkerStartingThrows, Restart };

// One row of a scenario. The driver decides which library is used: in the tables "tolmi" and
// "tolmir" go through the Zorva calls and "tolmu" through the plain ones. The tag names the
// package that fits, with "currentdir" for the one in the working folder, and result is what the
// programming call returns, where 0 is success.
struct Device {
  const char* driver;
  int index;
  bool selected;
  const char* tag;
  int32_t result;
};

// A run over the given devices with every collaborator recording into one journal. Device n is
// "Device n" with serial 100n and firmware 1.0.0. Programming a device prints
// "programming <index>"; restarting prints text that must not be shown. The rebuild after the
// run lists a device programmed with result 0 with firmware 2.0.0, unless it is in
// `unchangedAfterRestart` or `missingAfterRestart`.
class RunHarness {
 public:
  // Members are built in the order of their declaration, not of this list. The journal, the list
  // and the libraries therefore stand before the objects that keep references to them, and the
  // engine after all its collaborators.
  explicit RunHarness(const std::vector<Device>& devices, Fault fault = Fault::None)
      : updater(journal),
        tones(journal),
        folder(journal),
        resolver(journal, folder, {libraries, libraries}),
        lock(journal),
        inhibitor(journal),
        engine(updater, list, {libraries, libraries}, resolver, folder, tones,
               {lock, inhibitor, history}),
        signalJournal(journal, engine, log) {
    // An earlier run left its last line open: the run starts a new line.
    log.appendOutput(u"earlier run");
    // The index is the key for tag, result and serial, so the devices of one scenario need
    // different indexes. Index 3 gets serial 1003.
    for (const Device& d : devices) {
      list.add(QString::fromUtf8(d.driver), d.index, d.selected);
      // back() is the entry that add() has just appended; the serial and the firmware are filled
      // in afterwards because add() is not given them.
      list.entries.back().row.serial = QString::number(1000 + d.index);
      list.entries.back().row.firmware = QStringLiteral("1.0.0");
      resolver.tags[d.index] = QString::fromUtf8(d.tag);
      results[d.index] = d.result;
    }
    // Connects the engine's request for a new list with the simulated outcome of the restart.
    updater.rebuild = [this] { rebuildList(); };
    // Assigned directly instead of through set(), so the start folder leaves no "cd" entry in the
    // journal.
    folder.folder = QStringLiteral("/firmware");  // the working folder at the start
    if (fault == Fault::EnterFolder) folder.failOn = QStringLiteral("marvo");
    signalJournal.throwOnWorkerStarting = fault == Fault::WorkerStartingThrows;
    const bool throwOnSelect = fault == Fault::SelectPackage;
    // A member, unlike throwOnSelect, because restart() has to clear it after its first use. The
    // select fault stays on for the whole run and can be a captured local.
    throwOnRestart = fault == Fault::Restart;

    // Identity and matching, as the real resolver asks them, are not journalled; a package is
    // selected and a device programmed in the folder current at the call.
    libraries.record = [this](const std::string& call) {
      // rfind with position 0 tests for a prefix. Dropping these calls keeps the tables free of
      // the many questions asked while a package is looked for; the "resolve" entry stands for
      // them.
      if (call.rfind("GetEan", 0) == 0 || call.rfind("matchIni", 0) == 0) return;
      // The prefixes cover both libraries, as "SetFilename" also begins "SetFilenameZorva" and
      // "DoProgram" also begins "DoProgramZorva". The folder matters for these calls only, so
      // registering the callback and restarting are journalled without one.
      const bool inFolder = call.rfind("SetFilename", 0) == 0 || call.rfind("DoProgram", 0) == 0;
      journal.call(QString::fromStdString(call) + (inFolder ? u" in " + folder.get() : QString()));
    };
    libraries.match = [this](const QString& ini, int32_t index) {
      return resolver.match(ini, index);
    };
    // The call has already been recorded when this answer is asked for, so a select that throws
    // still shows as its SetFilename entry, followed by the change back to the working folder.
    libraries.select = [throwOnSelect](const QString&) {
      if (throwOnSelect) throw std::runtime_error("conversion error");
      return 0;
    };
    libraries.program = [this](int32_t index) { return program(index); };
    libraries.restart = [this](int32_t) { return restart(); };
  }

  // Start Upgrade: the selected rows, in list order, fixed now.
  UpdateEngine::Start start() {
    // The rows are copied out of the list, so later changes to the selection or a rebuilt list
    // cannot reach the run. With nothing selected the empty list is still handed to the engine,
    // which has to report it by itself.
    QList<DeviceRow> chosen;
    for (const FakeDeviceListView::Entry& entry : list.entries)
      if (entry.selected) chosen.append(entry.row);
    return engine.run(chosen);
  }

  // First member, because the collaborators below keep references to it. Members are destroyed in
  // reverse order, so it also outlives them.
  Journal journal;
  FakeDeviceListView list;
  RecordingFlashLibraries libraries;
  JournalListUpdater updater;
  JournalTones tones;
  JournalFolder folder;
  JournalResolver resolver;
  JournalLock lock;
  JournalInhibitor inhibitor;
  FakeUpdateHistory history;
  UpdateEngine engine;
  VectorLog log;
  // Declared after the engine and the log, since its constructor connects to the first and keeps a
  // reference to the second.
  SignalJournal signalJournal;
  // What the programming call returns for each device index.
  std::map<int, int32_t> results;
  // programmedOk is filled by program() and read when the list is rebuilt after the restarts. The
  // other two sets are given by a test and change only what the rebuilt list shows, not how the
  // programming went.
  std::set<int> programmedOk, unchangedAfterRestart, missingAfterRestart;
  // A hook called inside the programming call, so on the worker thread and before the device's own
  // output and result. Tests use it to act while a device is being written.
  std::function<void()> whileProgramming = [] {};
  std::function<void()> whileRestarting = [] {};

 private:
  // The order matters to the tests: the hook runs first, so text it prints stands before
  // "programming <index>" in the log. Only a result of 0 enters the device in programmedOk, which
  // later gives it firmware 2.0.0. An index without a result makes at() throw instead of passing
  // as 0.
  int32_t program(int32_t index) {
    whileProgramming();
    PrintfCallback(QStringLiteral("programming %1\n").arg(index).toUtf8().constData());
    if (results.at(index) == 0) programmedOk.insert(index);
    return results.at(index);
  }
  // The printed line is there to prove that output during restarts is held back: no expected log
  // contains "restarted", so showing it would fail the comparison.
  int32_t restart() {
    whileRestarting();
    PrintfCallback("restarted\n");
    // The first restart fails; the others must still be made.
    if (std::exchange(throwOnRestart, false)) throw std::runtime_error("restart error");
    return 0;
  }
  // Plays the devices coming back after their restart. The order of the rows is kept, a missing
  // device is left out, and each row returns unselected, which is why a test that starts a second
  // run must select a row again first.
  void rebuildList() {
    std::vector<FakeDeviceListView::Entry> rebuilt;
    // Taken by value, so the firmware can be changed on the copy before it goes into the new list.
    for (FakeDeviceListView::Entry entry : list.entries) {
      const int index = entry.row.index;
      if (missingAfterRestart.count(index) != 0) continue;
      // A device that failed or was never programmed keeps 1.0.0, and so does one in
      // unchangedAfterRestart even though its programming returned 0.
      if (programmedOk.count(index) != 0 && unchangedAfterRestart.count(index) == 0)
        entry.row.firmware = QStringLiteral("2.0.0");
      rebuilt.push_back({entry.row, false});
    }
    list.entries = rebuilt;
  }
  bool throwOnRestart = false;
};

// The line the log shows before a device's output; for index 3 it is "== Device 3, serial 1003
// ==".
QString header(int index) {
  return QStringLiteral("== Device %1, serial %2 ==").arg(index).arg(1000 + index);
}
// Written without the line break that program() prints, since the log is compared line by line.
QString output(int index) { return QStringLiteral("programming %1").arg(index); }
// A line of the results block; a device that needs attention is marked with "!".
QString result(int index, const char* after, const char* outcome) {
  const QString words = QString::fromUtf8(outcome);
  // Two outcomes need no attention: "updated", and a device that was programmed but still reports
  // its old version. "programmed, but missing after the restart" has a comma where the prefix has
  // a semicolon, so it does get the mark.
  const bool fine = words == u"updated" || words.startsWith(u"programmed; reports");
  // The version is padded to five characters, so that "?" for a missing device keeps the outcome
  // column in line with "1.0.0". The last two values are put in together, so a percent sign in the
  // outcome would not be taken for a placeholder.
  return QStringLiteral("%1Device %2  %3  1.0.0 -> %4  %5")
      .arg(fine ? QStringLiteral("  ") : QStringLiteral("! "))
      .arg(index)
      .arg(1000 + index)
      .arg(QString::fromUtf8(after).leftJustified(5), words);
}
// The first number is used twice, so this fits only runs where each programmed device also changed
// its version: results(1, 2) gives "Results: 1 of 2 programmed; 1 changed version". Where the two
// counts differ, a test writes the line out in full.
QString results(int updated, int devices) {
  return QStringLiteral("Results: %1 of %2 programmed; %1 changed version")
      .arg(updated)
      .arg(devices);
}

// One device per library, the first with its package in a subfolder and the second in the working
// folder, so a single run covers both libraries and a change of folder and back.
const std::vector<Device> kTwoDevices = {{"tolmi", 3, true, "mzorva", 0},
                                         {"tolmu", 5, true, "currentdir", 0}};
// The log of both devices up to the results block. A scenario adds its own closing lines to it.
const QStringList kTwoDevicesLog = {header(3), output(3), header(5), output(5)};

// One scenario: the devices and the fault go in; the two journals and the log must come out.
struct RunCase {
  // Also the name of the generated test, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<Device> devices;
  Fault fault;
  Lines calls;
  Signals emitted;
  QStringList log;  // after the earlier run's line
};

// Keeps failure messages to the scenario's name; without it GoogleTest would print the raw bytes
// of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class Run : public testing::TestWithParam<RunCase> {};

TEST_P(Run, DoesEverythingInOrder) {
  const RunCase& c = GetParam();
  // A new harness per scenario, so no selection, journal or history carries over from one to the
  // next.
  RunHarness h(c.devices, c.fault);

  h.start();

  EXPECT_EQ(h.journal.calls(), c.calls);
  EXPECT_EQ(h.journal.emitted(), c.emitted);
  // The earlier run's line must still stand alone at the top. If the new run did not close it, the
  // first output could be joined to it.
  EXPECT_EQ(h.log.lines, QStringList{QStringLiteral("earlier run")} + c.log);
  // Checked for each scenario, also for those that fail inside a subfolder: however a run ends,
  // the process must be back in the folder it started in.
  EXPECT_EQ(h.folder.get(), QStringLiteral("/firmware"));
  EXPECT_FALSE(h.engine.isRunning());
  // Every run that started is recorded, in the working folder it started in.
  EXPECT_EQ(h.history.folders.size(), c.calls.empty() ? 0U : 1U);
}

// Per scenario: the calls on the libraries and the platform in order, and the signals the window
// reacts to, each with the last call before it.
// TwoDevicesSucceed
const Lines kTwoDevicesSucceedCalls = {"locked",
                                       "sleep inhibited",
                                       "DoNotUpdateList on",
                                       "register_printf_callback_zorva(PrintfCallback)",
                                       "register_printf_callback(PrintfCallback)",
                                       "resolve 3 in /firmware",
                                       "cd mzorva",
                                       "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
                                       "DoProgramZorva(tolmi, 3) in /firmware/mzorva [worker]",
                                       "cd /firmware",
                                       "resolve 5 in /firmware",
                                       "SetFilename(dunroflash.ini) in /firmware",
                                       "DoProgram(5) in /firmware [worker]",
                                       "cd /firmware",
                                       "cleanup_and_reset_zorva(tolmi, 3)",
                                       "cleanup_and_reset(5)",
                                       "tone 523/200",
                                       "tone 659/200",
                                       "tone 784/200",
                                       "tone 1046/400",
                                       "DoNotUpdateList off",
                                       "list rebuilt",
                                       "sleep allowed",
                                       "unlocked"};
// "progress 2/2" appears twice with different meanings. During the run the first number counts the
// devices dealt with; the last one, after "list rebuilt", counts the devices programmed. Both
// restarts follow the last device's programming, and "runEnding" comes after the tones but before
// the list is rebuilt.
const Signals kTwoDevicesSucceedSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 3...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 3, serial 1003", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva"},
    {"progress 1/2", "cd /firmware"},
    {"status: Programming device 5...", "cd /firmware"},
    {"progress text: Device 5, serial 1005", "cd /firmware"},
    {"workerStarting", "SetFilename(dunroflash.ini) in /firmware"},
    {"progress 2/2", "cd /firmware"},
    {"status: Restarting device 3...", "cd /firmware"},
    {"status: Restarting device 5...", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"status: Success!", "cleanup_and_reset(5)"},
    {"messages handled", "cleanup_and_reset(5)"},
    {"succeeded", "tone 1046/400"},
    {"runEnding", "tone 1046/400"},
    {"progress 2/2", "list rebuilt"},
    {"progress text: 2 of 2 programmed; 2 changed version", "list rebuilt"}};

// FirstHasNoPackage
const Lines kFirstHasNoPackageCalls = {"locked",
                                       "sleep inhibited",
                                       "DoNotUpdateList on",
                                       "register_printf_callback_zorva(PrintfCallback)",
                                       "register_printf_callback(PrintfCallback)",
                                       "resolve 3 in /firmware",
                                       "tone 262/100",
                                       "cd /firmware",
                                       "resolve 5 in /firmware",
                                       "SetFilename(dunroflash.ini) in /firmware",
                                       "cd /firmware",
                                       "cleanup_and_reset_zorva(tolmi, 3)",
                                       "cleanup_and_reset(5)",
                                       "tone 262/400",
                                       "DoNotUpdateList off",
                                       "list rebuilt",
                                       "sleep allowed",
                                       "unlocked"};
// Device 3 has no "workerStarting", since without a package there is nothing to program, yet the
// progress still moves on to 1/2. Device 5 has its package selected but is not programmed after
// the earlier failure. The last progress therefore falls from 2/2 to 0/2, and there is no
// "succeeded".
const Signals kFirstHasNoPackageSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 3...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 3, serial 1003", "register_printf_callback(PrintfCallback)"},
    {"progress 1/2", "cd /firmware"},
    {"status: Programming device 5...", "cd /firmware"},
    {"progress text: Device 5, serial 1005", "cd /firmware"},
    {"progress 2/2", "cd /firmware"},
    {"status: Restarting device 3...", "cd /firmware"},
    {"status: Restarting device 5...", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"status: Failure!", "cleanup_and_reset(5)"},
    {"messages handled", "cleanup_and_reset(5)"},
    {"runEnding", "tone 262/400"},
    {"progress 0/2", "list rebuilt"},
    {"progress text: 0 of 2 programmed; 0 changed version", "list rebuilt"}};

// SecondFailsToProgram
const Lines kSecondFailsToProgramCalls = {"locked",
                                          "sleep inhibited",
                                          "DoNotUpdateList on",
                                          "register_printf_callback_zorva(PrintfCallback)",
                                          "register_printf_callback(PrintfCallback)",
                                          "resolve 5 in /firmware",
                                          "cd marvo",
                                          "SetFilename(dunroflash.ini) in /firmware/marvo",
                                          "DoProgram(5) in /firmware/marvo [worker]",
                                          "cd /firmware",
                                          "resolve 8 in /firmware",
                                          "SetFilenameZorva(zorvaflash.ini) in /firmware",
                                          "DoProgramZorva(tolmir, 8) in /firmware [worker]",
                                          "tone 262/100",
                                          "cd /firmware",
                                          "cleanup_and_reset(5)",
                                          "cleanup_and_reset_zorva(tolmir, 8)",
                                          "tone 262/400",
                                          "DoNotUpdateList off",
                                          "list rebuilt",
                                          "sleep allowed",
                                          "unlocked"};
// Both devices reach the worker, as the failure is only known from the second call's return value
// of 3. The first device keeps its success, so the closing count is 1/2 although the run as a
// whole ends in "Failure!".
const Signals kSecondFailsToProgramSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 5...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 5, serial 1005", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilename(dunroflash.ini) in /firmware/marvo"},
    {"progress 1/2", "cd /firmware"},
    {"status: Programming device 8...", "cd /firmware"},
    {"progress text: Device 8, serial 1008", "cd /firmware"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware"},
    {"progress 2/2", "cd /firmware"},
    {"status: Restarting device 5...", "cd /firmware"},
    {"status: Restarting device 8...", "cleanup_and_reset(5)"},
    {"status: Failure!", "cleanup_and_reset_zorva(tolmir, 8)"},
    {"messages handled", "cleanup_and_reset_zorva(tolmir, 8)"},
    {"runEnding", "tone 262/400"},
    {"progress 1/2", "list rebuilt"},
    {"progress text: 1 of 2 programmed; 1 changed version", "list rebuilt"}};

// ThreeDevicesFirstFailing
const Lines kThreeDevicesFirstFailingCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 1 in /firmware",
    "SetFilenameZorva(zorvaflash.ini) in /firmware",
    "DoProgramZorva(tolmi, 1) in /firmware [worker]",
    "tone 262/100",
    "cd /firmware",
    "resolve 2 in /firmware",
    "tone 262/100",
    "cd /firmware",
    "resolve 4 in /firmware",
    "cd mzorva",
    "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
    "cd /firmware",
    "cleanup_and_reset_zorva(tolmi, 1)",
    "cleanup_and_reset(2)",
    "cleanup_and_reset_zorva(tolmir, 4)",
    "tone 262/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// Two different failures in one run: device 1 returns -1 and device 2 has no package.
// "workerStarting" occurs once, for device 1, because device 4 is not programmed after them. The
// count still runs to 3/3 before it closes at 0/3, and the three devices are restarted in list
// order.
const Signals kThreeDevicesFirstFailingSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/3", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 1...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 1, serial 1001", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware"},
    {"progress 1/3", "cd /firmware"},
    {"status: Programming device 2...", "cd /firmware"},
    {"progress text: Device 2, serial 1002", "cd /firmware"},
    {"progress 2/3", "cd /firmware"},
    {"status: Programming device 4...", "cd /firmware"},
    {"progress text: Device 4, serial 1004", "cd /firmware"},
    {"progress 3/3", "cd /firmware"},
    {"status: Restarting device 1...", "cd /firmware"},
    {"status: Restarting device 2...", "cleanup_and_reset_zorva(tolmi, 1)"},
    {"status: Restarting device 4...", "cleanup_and_reset(2)"},
    {"status: Failure!", "cleanup_and_reset_zorva(tolmir, 4)"},
    {"messages handled", "cleanup_and_reset_zorva(tolmir, 4)"},
    {"runEnding", "tone 262/400"},
    {"progress 0/3", "list rebuilt"},
    {"progress text: 0 of 3 programmed; 0 changed version", "list rebuilt"}};

// PackageInSecondOlderSubfolder
const Lines kPackageInSecondOlderSubfolderCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 7 in /firmware",
    "cd marvov2",
    "SetFilename(dunroflash.ini) in /firmware/marvov2",
    "DoProgram(7) in /firmware/marvov2 [worker]",
    "cd /firmware",
    "cleanup_and_reset(7)",
    "tone 523/200",
    "tone 659/200",
    "tone 784/200",
    "tone 1046/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// The smallest successful run. The package is found under "marvov2", and the worker starts with
// that subfolder as the current one; the change back comes before the progress moves to 1/1.
const Signals kPackageInSecondOlderSubfolderSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/1", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 7...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 7, serial 1007", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilename(dunroflash.ini) in /firmware/marvov2"},
    {"progress 1/1", "cd /firmware"},
    {"status: Restarting device 7...", "cd /firmware"},
    {"status: Success!", "cleanup_and_reset(7)"},
    {"messages handled", "cleanup_and_reset(7)"},
    {"succeeded", "tone 1046/400"},
    {"runEnding", "tone 1046/400"},
    {"progress 1/1", "list rebuilt"},
    {"progress text: 1 of 1 programmed; 1 changed version", "list rebuilt"}};

// SelectedRowBetweenUnselectedRows
const Lines kSelectedRowBetweenUnselectedRowsCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 2 in /firmware",
    "SetFilename(dunroflash.ini) in /firmware",
    "DoProgram(2) in /firmware [worker]",
    "cd /firmware",
    "cleanup_and_reset(2)",
    "tone 523/200",
    "tone 659/200",
    "tone 784/200",
    "tone 1046/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// The counts run to 1 and not to 3, since unselected rows are no part of the run. Devices 1 and 4
// must not appear in either journal, not even with a restart.
const Signals kSelectedRowBetweenUnselectedRowsSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/1", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 2...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 2, serial 1002", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilename(dunroflash.ini) in /firmware"},
    {"progress 1/1", "cd /firmware"},
    {"status: Restarting device 2...", "cd /firmware"},
    {"status: Success!", "cleanup_and_reset(2)"},
    {"messages handled", "cleanup_and_reset(2)"},
    {"succeeded", "tone 1046/400"},
    {"runEnding", "tone 1046/400"},
    {"progress 1/1", "list rebuilt"},
    {"progress text: 1 of 1 programmed; 1 changed version", "list rebuilt"}};

// NoSelectedRowReportsNothingButTheEmptySelection
const Lines kNoSelectedRowReportsNothingButTheEmptySelectionCalls = {};
// The empty place shows that not a single call came before the status: the selection is checked
// even before the lock is tried. There is no "runStarted" and so no "runEnding" either.
const Signals kNoSelectedRowReportsNothingButTheEmptySelectionSignals = {
    {"status: No devices are selected.", ""}};

// FolderCannotBeEnteredRestartsEveryDevice
const Lines kFolderCannotBeEnteredRestartsEveryDeviceCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 3 in /firmware",
    "cd mzorva",
    "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
    "DoProgramZorva(tolmi, 3) in /firmware/mzorva [worker]",
    "cd /firmware",
    "resolve 5 in /firmware",
    "cd marvo failed",
    "cd /firmware",
    "cleanup_and_reset_zorva(tolmi, 3)",
    "cleanup_and_reset(5)",
    "tone 262/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// The progress stops at 1/2 and never reaches 2/2, because the error ends the programming in the
// middle of device 5's turn. It also brings no "tone 262/100", which belongs to a device that
// failed in the ordinary way, only the closing failure tone.
const Signals kFolderCannotBeEnteredRestartsEveryDeviceSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 3...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 3, serial 1003", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva"},
    {"progress 1/2", "cd /firmware"},
    {"status: Programming device 5...", "cd /firmware"},
    {"progress text: Device 5, serial 1005", "cd /firmware"},
    {"status: Restarting device 3...", "cd /firmware"},
    {"status: Restarting device 5...", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"status: Failure!", "cleanup_and_reset(5)"},
    {"messages handled", "cleanup_and_reset(5)"},
    {"runEnding", "tone 262/400"},
    {"progress 1/2", "list rebuilt"},
    {"progress text: 1 of 2 programmed; 1 changed version", "list rebuilt"}};

// ErrorInsideSubfolderChangesBackToTheWorkingFolder
const Lines kErrorInsideSubfolderChangesBackToTheWorkingFolderCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 5 in /firmware",
    "cd marvov2",
    "SetFilename(dunroflash.ini) in /firmware/marvov2",
    "cd /firmware",
    "cleanup_and_reset(5)",
    "cleanup_and_reset_zorva(tolmi, 6)",
    "tone 262/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// Device 6 never gets a "Programming device" status, as the error for device 5 ends the loop, but
// it does get its restart. The change back to the working folder must come before the first
// restart.
const Signals kErrorInsideSubfolderChangesBackToTheWorkingFolderSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 5...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 5, serial 1005", "register_printf_callback(PrintfCallback)"},
    {"status: Restarting device 5...", "cd /firmware"},
    {"status: Restarting device 6...", "cleanup_and_reset(5)"},
    {"status: Failure!", "cleanup_and_reset_zorva(tolmi, 6)"},
    {"messages handled", "cleanup_and_reset_zorva(tolmi, 6)"},
    {"runEnding", "tone 262/400"},
    {"progress 0/2", "list rebuilt"},
    {"progress text: 0 of 2 programmed; 0 changed version", "list rebuilt"}};

// ErrorWhileWorkerIsCurrentFreesItUnprogrammed
const Lines kErrorWhileWorkerIsCurrentFreesItUnprogrammedCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 3 in /firmware",
    "cd mzorva",
    "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
    "cd /firmware",
    "cleanup_and_reset_zorva(tolmi, 3)",
    "tone 262/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// After "workerStarting" the next call is the change back to the folder, with no DoProgram
// between: the exception comes before the library is asked to write anything. The device's header
// is already in the log by then, which is why that scenario expects header(3) but no output line.
const Signals kErrorWhileWorkerIsCurrentFreesItUnprogrammedSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/1", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 3...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 3, serial 1003", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva"},
    {"status: Restarting device 3...", "cd /firmware"},
    {"status: Failure!", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"messages handled", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"runEnding", "tone 262/400"},
    {"progress 0/1", "list rebuilt"},
    {"progress text: 0 of 1 programmed; 0 changed version", "list rebuilt"}};

// FailingRestartStillRestartsTheOthers
const Lines kFailingRestartStillRestartsTheOthersCalls = {
    "locked",
    "sleep inhibited",
    "DoNotUpdateList on",
    "register_printf_callback_zorva(PrintfCallback)",
    "register_printf_callback(PrintfCallback)",
    "resolve 3 in /firmware",
    "cd mzorva",
    "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva",
    "DoProgramZorva(tolmi, 3) in /firmware/mzorva [worker]",
    "cd /firmware",
    "resolve 5 in /firmware",
    "SetFilename(dunroflash.ini) in /firmware",
    "DoProgram(5) in /firmware [worker]",
    "cd /firmware",
    "cleanup_and_reset_zorva(tolmi, 3)",
    "cleanup_and_reset(5)",
    "tone 262/400",
    "DoNotUpdateList off",
    "list rebuilt",
    "sleep allowed",
    "unlocked"};
// Programming went well for both devices, so the closing text counts 2 of 2 programmed and
// changed. The failed restart alone turns the result into "Failure!" and leaves out "succeeded".
const Signals kFailingRestartStillRestartsTheOthersSignals = {
    {"runStarted", "DoNotUpdateList on"},
    {"status: Programming...", "DoNotUpdateList on"},
    {"progress 0/2", "register_printf_callback(PrintfCallback)"},
    {"progress text: ", "register_printf_callback(PrintfCallback)"},
    {"status: Programming device 3...", "register_printf_callback(PrintfCallback)"},
    {"progress text: Device 3, serial 1003", "register_printf_callback(PrintfCallback)"},
    {"workerStarting", "SetFilenameZorva(zorvaflash.ini) in /firmware/mzorva"},
    {"progress 1/2", "cd /firmware"},
    {"status: Programming device 5...", "cd /firmware"},
    {"progress text: Device 5, serial 1005", "cd /firmware"},
    {"workerStarting", "SetFilename(dunroflash.ini) in /firmware"},
    {"progress 2/2", "cd /firmware"},
    {"status: Restarting device 3...", "cd /firmware"},
    {"status: Restarting device 5...", "cleanup_and_reset_zorva(tolmi, 3)"},
    {"status: Failure!", "cleanup_and_reset(5)"},
    {"messages handled", "cleanup_and_reset(5)"},
    {"runEnding", "tone 262/400"},
    {"progress 2/2", "list rebuilt"},
    {"progress text: 2 of 2 programmed; 2 changed version", "list rebuilt"}};

// The last argument names each test after its scenario, for example
// Scenarios/Run.DoesEverythingInOrder/TwoDevicesSucceed. The log column leaves out the earlier
// run's line, which the test puts in front itself.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Run,
    testing::Values(
        RunCase{"TwoDevicesSucceed", kTwoDevices, Fault::None, kTwoDevicesSucceedCalls,
                kTwoDevicesSucceedSignals,
                kTwoDevicesLog + QStringList{results(2, 2), result(3, "2.0.0", "updated"),
                                             result(5, "2.0.0", "updated")}},
        RunCase{"FirstHasNoPackage",
                {{"tolmi", 3, true, "unknown", 0}, {"tolmu", 5, true, "currentdir", 0}},
                Fault::None,
                kFirstHasNoPackageCalls,
                kFirstHasNoPackageSignals,
                {results(0, 2), result(3, "1.0.0", "no package for it in this folder"),
                 result(5, "1.0.0", "not programmed: an earlier device failed")}},
        RunCase{"SecondFailsToProgram",
                {{"tolmu", 5, true, "marvo", 0}, {"tolmir", 8, true, "currentdir", 3}},
                Fault::None,
                kSecondFailsToProgramCalls,
                kSecondFailsToProgramSignals,
                {header(5), output(5), header(8), output(8), results(1, 2),
                 result(5, "2.0.0", "updated"), result(8, "1.0.0", "programming failed (code 3)")}},
        RunCase{"ThreeDevicesFirstFailing",
                {{"tolmi", 1, true, "currentdir", -1},
                 {"tolmu", 2, true, "unknown", 0},
                 {"tolmir", 4, true, "mzorva", 0}},
                Fault::None,
                kThreeDevicesFirstFailingCalls,
                kThreeDevicesFirstFailingSignals,
                {header(1), output(1), results(0, 3),
                 result(1, "1.0.0", "programming failed (code -1)"),
                 result(2, "1.0.0", "no package for it in this folder"),
                 result(4, "1.0.0", "not programmed: an earlier device failed")}},
        RunCase{"PackageInSecondOlderSubfolder",
                {{"tolmu", 7, true, "marvov2", 0}},
                Fault::None,
                kPackageInSecondOlderSubfolderCalls,
                kPackageInSecondOlderSubfolderSignals,
                {header(7), output(7), results(1, 1), result(7, "2.0.0", "updated")}},
        RunCase{"SelectedRowBetweenUnselectedRows",
                {{"tolmi", 1, false, "currentdir", 0},
                 {"tolmu", 2, true, "currentdir", 0},
                 {"tolmir", 4, false, "currentdir", 0}},
                Fault::None,
                kSelectedRowBetweenUnselectedRowsCalls,
                kSelectedRowBetweenUnselectedRowsSignals,
                {header(2), output(2), results(1, 1), result(2, "2.0.0", "updated")}},
        RunCase{"NoSelectedRowReportsNothingButTheEmptySelection",
                {{"tolmi", 1, false, "currentdir", 0}, {"tolmu", 2, false, "currentdir", 0}},
                Fault::None,
                kNoSelectedRowReportsNothingButTheEmptySelectionCalls,
                kNoSelectedRowReportsNothingButTheEmptySelectionSignals,
                {}},
        // An error ends the programming, but every selected device is restarted, the run says
        // "Failure!" and the log names the error.
        RunCase{"FolderCannotBeEnteredRestartsEveryDevice",
                {{"tolmi", 3, true, "mzorva", 0}, {"tolmu", 5, true, "marvo", 0}},
                Fault::EnterFolder,
                kFolderCannotBeEnteredRestartsEveryDeviceCalls,
                kFolderCannotBeEnteredRestartsEveryDeviceSignals,
                {header(3), output(3),
                 QStringLiteral("The update was stopped by an error: cannot enter marvo"),
                 results(1, 2), result(3, "2.0.0", "updated"),
                 result(5, "1.0.0", "not programmed: the run was ended by an error")}},
        RunCase{"ErrorInsideSubfolderChangesBackToTheWorkingFolder",
                {{"tolmu", 5, true, "marvov2", 0}, {"tolmi", 6, true, "currentdir", 0}},
                Fault::SelectPackage,
                kErrorInsideSubfolderChangesBackToTheWorkingFolderCalls,
                kErrorInsideSubfolderChangesBackToTheWorkingFolderSignals,
                {QStringLiteral("The update was stopped by an error: conversion error"),
                 results(0, 2), result(5, "1.0.0", "not programmed: the run was ended by an error"),
                 result(6, "1.0.0", "not programmed: the run was ended by an error")}},
        RunCase{
            "ErrorWhileWorkerIsCurrentFreesItUnprogrammed",
            {{"tolmi", 3, true, "mzorva", 0}},
            Fault::WorkerStartingThrows,
            kErrorWhileWorkerIsCurrentFreesItUnprogrammedCalls,
            kErrorWhileWorkerIsCurrentFreesItUnprogrammedSignals,
            {header(3), QStringLiteral("The update was stopped by an error: widget error"),
             results(0, 1), result(3, "1.0.0", "not programmed: the run was ended by an error")}},
        // A restart that fails does not keep the next device from its restart.
        RunCase{"FailingRestartStillRestartsTheOthers", kTwoDevices, Fault::Restart,
                kFailingRestartStillRestartsTheOthersCalls,
                kFailingRestartStillRestartsTheOthersSignals,
                kTwoDevicesLog +
                    QStringList{QStringLiteral("A device could not be restarted: restart error"),
                                results(2, 2), result(3, "2.0.0", "updated"),
                                result(5, "2.0.0", "updated")}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// What the devices report after the restart is checked, not assumed.
TEST(RunResultsAfterRestart, UnchangedVersionAndMissingDeviceAreMarked) {
  // The three devices are programmed with result 0 and differ only in what the rebuilt list says
  // of them: 2.0.0 for device 3, still 1.0.0 for device 5, and no row for device 8.
  RunHarness h({{"tolmi", 3, true, "currentdir", 0},
                {"tolmu", 5, true, "currentdir", 0},
                {"tolmir", 8, true, "currentdir", 0}},
               Fault::None);
  h.unchangedAfterRestart = {5};
  h.missingAfterRestart = {8};

  h.start();

  // The first seven lines are the earlier run's line plus a header and an output line for each of
  // three devices, 1 + 3 * 2. What is left is the results block.
  EXPECT_EQ(h.log.lines.mid(7),
            (QStringList{QStringLiteral("Results: 3 of 3 programmed; 1 changed version; 1 missing "
                                        "after the restart"),
                         result(3, "2.0.0", "updated"),
                         result(5, "1.0.0",
                                "programmed; reports 1.0.0 as before; it may already have had "
                                "this firmware"),
                         result(8, "?", "programmed, but missing after the restart")}));
  // ASSERT rather than EXPECT, because the lines below take the first run and index its devices.
  ASSERT_EQ(h.history.runs.size(), 1);
  const QList<DeviceResult>& recorded = h.history.runs.first();
  ASSERT_EQ(recorded.size(), 3);
  EXPECT_EQ(recorded[0].tag, QStringLiteral("currentdir"));
  EXPECT_EQ(recorded[1].outcomeKey(), QStringLiteral("version-unchanged"));
  EXPECT_EQ(recorded[2].outcomeKey(), QStringLiteral("missing-after-restart"));
  EXPECT_EQ(h.history.folders, QStringList{QStringLiteral("/firmware")});
  // Stored before anything is programmed, then each device as it starts and as it ends.
  ASSERT_EQ(h.history.begun.size(), 1);
  // One string holds the whole story: the outcomes stored at the start, then each update as its
  // position and outcome. The position is the place within the run and not the device index, so "0
  // programming" is device 3.
  QStringList stored;
  for (const DeviceResult& device : h.history.begun.first()) stored << device.outcomeKey();
  for (const auto& [position, device] : h.history.updates)
    stored << QStringLiteral("%1 %2").arg(position).arg(device.outcomeKey());
  // The updates made during the run say "programmed" for each device. Whether the version changed
  // or the device is missing is known only after the restart, and shows only in the final record
  // checked above.
  EXPECT_EQ(stored.join(u", "), QStringLiteral("pending, pending, pending, 0 programming, "
                                               "0 programmed, 1 programming, 1 programmed, "
                                               "2 programming, 2 programmed"));
}

TEST(RunLockAndHistory, ASecondRunIsRefusedWithoutALibraryCall) {
  RunHarness h(kTwoDevices, Fault::None);
  h.lock.heldElsewhere = true;

  h.start();

  // Trying the lock is the only call. There is no "unlocked", since a lock held by another run is
  // not this run's to give back.
  EXPECT_EQ(h.journal.calls(), Lines{"lock refused"});
  EXPECT_EQ(h.journal.emitted(),
            (Signals{{"status: Another update is running on this computer.", "lock refused"}}));
  EXPECT_TRUE(h.history.runs.isEmpty());
}

TEST(RunLockAndHistory, WhatTheHistoryReportsIsLoggedAndTheRunsGoOn) {
  RunHarness h({{"tolmu", 7, true, "currentdir", 0}}, Fault::None);
  const QString full = QStringLiteral("The update history is not being kept: the disk is full.");
  // A text the fake history reports as its own failure, and below a count of unfinished earlier
  // runs. Both should reach the log without stopping a run.
  h.history.failure = full;
  h.history.interruptedRuns = 2;

  h.start();
  // The rebuild after the first run left the row unselected. Without this the second start would
  // end at "No devices are selected." and record nothing.
  h.list.entries.front().selected = true;
  h.start();

  EXPECT_EQ(h.history.runs.size(), 2);
  EXPECT_EQ(h.history.markCalls, 2);
  // The failure is expected once although there are two runs, while the line about unfinished
  // updates appears for both, because the fake answers 2 each time it is asked. The list also
  // fixes the order: unfinished runs first, then the failure.
  EXPECT_EQ(h.log.lines.filter(QStringLiteral("history")),
            (QStringList{QStringLiteral("2 earlier update(s) never finished: the program ended "
                                        "part-way. The update history marks them as interrupted."),
                         full,
                         QStringLiteral("2 earlier update(s) never finished: the program ended "
                                        "part-way. The update history marks them as "
                                        "interrupted.")}));
  EXPECT_EQ(h.log.lines.filter(QStringLiteral("Results:")).size(), 2);
}

// A lock that cannot be used for another reason than a second run: nothing would keep a second
// run off the same devices, so the run does not start, and the reason is given for the log; the
// history's unfinished runs are left alone, since one may be live.
TEST(RunLockAndHistory, AnUnusableLockRefusesTheRunWithoutALibraryCall) {
  RunHarness h({{"tolmu", 7, true, "currentdir", 0}}, Fault::None);
  h.lock.problem =
      QStringLiteral("The lock cannot be used (/run/lock/x: it is not a regular file).");
  // SignalJournal does not listen to runRefused, so the test collects its text itself.
  QStringList refusals;
  QObject::connect(&h.engine, &UpdateEngine::runRefused,
                   [&](const QString& why) { refusals << why; });

  EXPECT_EQ(h.start(), UpdateEngine::Start::LockUnusable);

  // JournalLock writes "locked" before it returns the problem, so this entry means that the lock
  // was tried, not that it was taken. Nothing may follow it, not even an unlock.
  EXPECT_EQ(h.journal.calls(), Lines{"locked"});
  EXPECT_EQ(h.journal.emitted(),
            (Signals{{"status: Not started: the run lock cannot be used.", "locked"}}));
  EXPECT_EQ(refusals, QStringList{h.lock.problem});
  // Zero, because marking runs as interrupted is only right when no other run can be live, and an
  // unusable lock cannot tell.
  EXPECT_EQ(h.history.markCalls, 0);
  EXPECT_TRUE(h.history.runs.isEmpty());
}

// Which devices a run programs is fixed at Start: selecting more rows meanwhile (Ctrl+A on the
// update page) programs and restarts nothing more.
TEST(RunSelection, RowsSelectedDuringTheRunAreNeitherProgrammedNorRestarted) {
  RunHarness h({{"tolmi", 3, true, "currentdir", 0}, {"tolmu", 5, false, "currentdir", 0}});
  // Runs inside device 3's programming call, so the selection changes after the run has its rows
  // but before it is over.
  h.whileProgramming = [&] { h.list.setAllSelected(true); };

  h.start();

  const Lines entries = h.journal.calls();
  // Counts by substring, so the folder and the thread mark behind a call do not have to be spelled
  // out.
  const auto calls = [&](const std::string& call) {
    return std::count_if(entries.begin(), entries.end(), [&](const std::string& entry) {
      return entry.find(call) != std::string::npos;
    });
  };
  EXPECT_EQ(calls("DoProgramZorva(tolmi, 3)"), 1);
  EXPECT_EQ(calls("DoProgram(5)"), 0);
  EXPECT_EQ(calls("cleanup_and_reset(5)"), 0);
  // The record must hold device 3 alone; a run that looked at the list again would have added
  // device 5.
  ASSERT_EQ(h.history.runs.size(), 1);
  EXPECT_EQ(h.history.runs.first().size(), 1);
}

// A signal or Ctrl+C: the device being written is finished, no further device is programmed,
// every chosen device is still restarted, and the run reports a failure.
TEST(RunStop, FinishesTheDeviceInHandThenRestartsEveryDevice) {
  RunHarness h({{"tolmi", 3, true, "currentdir", 0},
                {"tolmu", 5, true, "currentdir", 0},
                {"tolmir", 8, true, "currentdir", 0}});
  // The hook runs on the worker, so the request is handed to the engine's thread and the worker
  // waits until it has been carried out there. The stop is thus in place before device 3's call
  // returns. It works only while that thread handles events during programming; calling it from
  // the engine's own thread would block for good.
  h.whileProgramming = [&] {
    QMetaObject::invokeMethod(
        &h.engine, [&] { h.engine.stopAfterCurrentDevice(); }, Qt::BlockingQueuedConnection);
  };

  h.start();

  const Lines entries = h.journal.calls();
  // Whole entries are compared here, folder and thread mark included. Device 3 must have been
  // written once, as the stop came while it was in hand.
  EXPECT_EQ(
      std::count(entries.begin(), entries.end(), "DoProgramZorva(tolmi, 3) in /firmware [worker]"),
      1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "DoProgram(5) in /firmware [worker]"), 0);
  for (const char* restart : {"cleanup_and_reset_zorva(tolmi, 3)", "cleanup_and_reset(5)",
                              "cleanup_and_reset_zorva(tolmir, 8)"})
    EXPECT_EQ(std::count(entries.begin(), entries.end(), restart), 1) << restart;
  const Lines shown = h.journal.signalNames();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "status: Failure!"), shown.end());
  // Skips the earlier run's line and device 3's header and output, three lines, and leaves the
  // results block. Devices 5 and 8 have no header in between, since their turn never came to the
  // worker.
  EXPECT_EQ(h.log.lines.mid(3),
            (QStringList{results(1, 3), result(3, "2.0.0", "updated"),
                         result(5, "1.0.0", "not programmed: the update was stopped"),
                         result(8, "1.0.0", "not programmed: the update was stopped")}));

  // The next run is not stopped by the request of the one before.
  h.list.entries.front().selected = true;
  h.start();
  // Still the two lines of the first run, for devices 5 and 8. Had the old request stayed in
  // force, the second run would have refused device 3 and added a third. The hook asks for a stop
  // again during this run, but device 3 is its only device, so nothing is left to skip.
  EXPECT_EQ(h.log.lines.filter(QStringLiteral("the update was stopped")).size(), 2);
}

// The run's output is decoded as one stream: a character cut between two pieces stays one.
TEST(RunOutput, ACharacterSplitAcrossPiecesStaysOneCharacter) {
  RunHarness h({{"tolmu", 5, true, "currentdir", 0}});
  h.whileProgramming = [] {
    // The two bytes C3 A4 are one character in UTF-8, and here each arrives in its own call.
    // Decoding the pieces separately would give replacement characters in place of the letter.
    PrintfCallback("Ger\xc3");
    PrintfCallback("\xa4t ok\n");
  };

  h.start();

  EXPECT_EQ(h.log.lines.at(2), QStringLiteral("Ger\u00e4t ok"));
}

// What each device's record says of its turn: when it began and ended, the package INI given
// to its library, and for a failed call the library's last words, but only for that device.
TEST(RunRecord, EachDeviceKeepsItsTimesItsPackageAndTheLibrarysWordsOnAFailure) {
  RunHarness h({{"tolmu", 2, true, "marvo", 0}, {"tolmi", 3, true, "mzorva", 7}});
  // Tells the two devices apart by the order of their programming calls: the first is device 2,
  // the second device 3. The calls come one after the other, so a plain counter is enough.
  int call = 0;
  h.whileProgramming = [&call] {
    if (call++ == 0) {
      PrintfCallback("block 1 of 2\nblock 2 of 2\n");
    } else {
      // Holds a Windows line ending and an escape character on purpose, to show what the stored
      // text makes of them.
      PrintfCallback("block 1 of 2\r\nError:\x1b[31m no answer\n");
    }
  };
  // Taken in UTC just before the start, as the lower limit for the first device's start time.
  const QDateTime before = QDateTime::currentDateTimeUtc();

  h.start();

  // The engine keeps the results after the run has ended, so they can be read here without going
  // through the history.
  const QList<DeviceResult>& devices = h.engine.results().devices();
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].packageIni, u"marvo/dunroflash.ini");
  EXPECT_EQ(devices[0].errorText, QString());  // programmed: no error to tell
  EXPECT_EQ(devices[1].packageIni, u"mzorva/zorvaflash.ini");
  EXPECT_EQ(devices[1].outcome, DeviceOutcome::ProgrammingFailed);
  // The line ending has become a plain break and the escape character is gone, while the printable
  // "[31m" behind it stays. "block 2 of 2" is missing because device 2 printed it, and the last
  // line is the one program() adds after the hook.
  EXPECT_EQ(devices[1].errorText, u"block 1 of 2\nError:[31m no answer\nprogramming 3");
  for (const DeviceResult& device : devices) {
    EXPECT_LE(before, device.started);
    EXPECT_LE(device.started, device.ended);
    EXPECT_GE(device.durationMs(), 0);
  }
  // The turns must not overlap: the next device starts only when the one before has ended.
  EXPECT_LE(devices[0].ended, devices[1].started);
  EXPECT_EQ(h.engine.results().runId(), u"run-1");
}

// A working folder on disk for the release list's runs: device 3 (newer family) takes the
// working folder's package, device 5 (older family) the "marvo" subfolder's.
class ReleaseFolder {
 public:
  // The subfolder comes first, because opening a file for writing does not create the folders on
  // its path. The image contents are plain filler; only their digests matter to the tests.
  ReleaseFolder() {
    QDir(dir.path()).mkdir(QStringLiteral("marvo"));
    write("zorvaflash.ini", "[package]\nimage = fw.bin\n");
    write("fw.bin", QByteArray(5000, 'z'));
    write("marvo/dunroflash.ini", "[package]\nimage = marvo.bin\n");
    write("marvo/marvo.bin", QByteArray(3000, 'm'));
  }
  // Lower-case hex, 64 characters, the form used both in the list and in the recorded digests, so
  // the two can be compared as text.
  static QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }
  // Truncates, so writing to an existing name replaces its contents; the refusal cases use this to
  // spoil a file after it was listed.
  void write(const char* name, const QByteArray& bytes) const {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
  }
  QByteArray read(const char* name) const {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Digest, two blanks, name, line break. The digest is worked out from the file as it is now, so
  // a line made before the file changes no longer matches it afterwards.
  QByteArray line(const char* name) const {
    return sha256(read(name)).toLatin1() + "  " + name + "\n";
  }
  // The list of every file, as sha256sum writes it.
  QByteArray fullList() const {
    // Four lines, which is why a line appended to this list is number 5. The list does not name
    // itself.
    return line("fw.bin") + line("marvo/dunroflash.ini") + line("marvo/marvo.bin") +
           line("zorvaflash.ini");
  }
  // The folder on disk is deleted with this object, so it must live until the run and the checks
  // on its files are over.
  QTemporaryDir dir;
};

// The tags fit the files of ReleaseFolder: device 3 takes zorvaflash.ini in the folder itself and
// device 5 marvo/dunroflash.ini.
const std::vector<Device> kListedDevices = {{"tolmi", 3, true, "currentdir", 0},
                                            {"tolmu", 5, true, "marvo", 0}};

// One way to break a folder whose list was correct, and the words the refusal must contain. The
// problem has no full stop at the end, since the test adds it for the status line.
struct Refusal {
  const char* name;
  std::function<void(ReleaseFolder&)> spoil;
  const char* problem;
};

class ReleaseListRefusal : public testing::TestWithParam<Refusal> {};

// A folder that does not match its list: no library is called, nothing recorded, the lock
// given back; the status and the log name the file.
TEST_P(ReleaseListRefusal, RefusesTheRunBeforeAnyProgrammingCall) {
  RunHarness h(kListedDevices);
  ReleaseFolder folder;
  // Set directly, so the temporary folder becomes the working folder without a "cd" entry, which
  // would break the exact call list below.
  h.folder.folder = folder.dir.path();
  // The list is written while the files are still as intended, and only then is the folder
  // spoiled. The other way round, the digests would describe the spoiled files and match.
  folder.write("SHA256SUMS", folder.fullList());
  GetParam().spoil(folder);
  QStringList refusals;
  QObject::connect(&h.engine, &UpdateEngine::runRefused,
                   [&](const QString& why) { refusals << why; });

  EXPECT_EQ(h.start(), UpdateEngine::Start::ReleaseListRefused);

  // No library call at all: the list is checked before any package is resolved.
  EXPECT_EQ(h.journal.calls(), (Lines{"locked", "unlocked"}));
  // The refusal is placed after "unlocked": the lock is given back before the status tells that
  // the run did not start, so someone who tries again at once does not meet a held lock.
  EXPECT_EQ(
      h.journal.emitted(),
      (Signals{{"status: Checking the firmware files against SHA256SUMS...", "locked"},
               {"status: Not started: " + std::string(GetParam().problem) + ".", "unlocked"}}));
  ASSERT_EQ(refusals.size(), 1);
  // Contains rather than equals, since the text for the log may say more around the problem than
  // the status does.
  EXPECT_TRUE(refusals.first().contains(QString::fromUtf8(GetParam().problem)))
      << refusals.first().toStdString();
  // begun stays empty as well, so a refused run leaves not even a pending record, and no earlier
  // run is marked as interrupted.
  EXPECT_TRUE(h.history.begun.isEmpty());
  EXPECT_EQ(h.history.markCalls, 0);
  EXPECT_TRUE(h.programmedOk.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Run, ReleaseListRefusal,
    testing::Values(
        Refusal{"WrongImage", [](ReleaseFolder& f) { f.write("marvo/marvo.bin", "half copied"); },
                "marvo/marvo.bin differs from SHA256SUMS"},
        Refusal{"MissingImage",
                [](ReleaseFolder& f) { QFile::remove(f.dir.filePath(QStringLiteral("fw.bin"))); },
                "fw.bin is missing"},
        Refusal{"MalformedList",
                [](ReleaseFolder& f) {
                  f.write("SHA256SUMS", f.fullList() + QByteArray(64, '0') + "  ../x.bin\n");
                },
                "line 5 of SHA256SUMS names a file outside the folder: ../x.bin"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// The INI of a device's package must be listed, even when every listed file matches: the run
// resolves each chosen device's package first, and programs nothing.
TEST(RunReleaseList, ASelectedIniTheListLeavesOutRefusesTheRun) {
  RunHarness h(kListedDevices);
  ReleaseFolder folder;
  h.folder.folder = folder.dir.path();
  // The three listed files match their digests, and only marvo/dunroflash.ini, the INI of device
  // 5, has no line. Checking the listed files alone would therefore let this run start.
  folder.write("SHA256SUMS", folder.line("fw.bin") + folder.line("marvo/marvo.bin") +
                                 folder.line("zorvaflash.ini"));

  EXPECT_EQ(h.start(), UpdateEngine::Start::ReleaseListRefused);

  const std::string in = " in " + folder.dir.path().toStdString();
  // Both packages are resolved before the refusal, because only then is it known which INI files
  // the run would use. "sleep inhibited" and the callback registration are absent, so the run had
  // not begun.
  EXPECT_EQ(h.journal.calls(), (Lines{"locked", "resolve 3" + in, "resolve 5" + in, "unlocked"}));
  EXPECT_EQ(
      h.journal.emitted(),
      (Signals{{"status: Checking the firmware files against SHA256SUMS...", "locked"},
               {"status: Not started: marvo/dunroflash.ini is not in SHA256SUMS.", "unlocked"}}));
}

// A folder that matches its list runs; each package is resolved once, before the first
// programming call, and each device records the digests of its INI file and of the list.
TEST(RunReleaseList, AMatchingFolderRunsAndEveryDeviceCarriesBothDigests) {
  RunHarness h(kListedDevices);
  ReleaseFolder folder;
  h.folder.folder = folder.dir.path();
  folder.write("SHA256SUMS", folder.fullList());

  EXPECT_EQ(h.start(), UpdateEngine::Start::Ran);

  const Lines entries = h.journal.calls();
  const std::string in = " in " + folder.dir.path().toStdString();
  // With a list present the resolving moves ahead of "sleep inhibited". In the scenario tables,
  // which have no list, each "resolve" comes at the device's own turn.
  const Lines head(entries.begin(), entries.begin() + 4);
  EXPECT_EQ(head, (Lines{"locked", "resolve 3" + in, "resolve 5" + in, "sleep inhibited"}));
  ASSERT_GE(h.journal.emitted().size(), 2U);
  EXPECT_EQ(h.journal.emitted()[0],
            (Emitted{"status: Checking the firmware files against SHA256SUMS...", "locked"}));
  // The next signal must come later than the lock and both resolves, so a folder that matches goes
  // from the check straight into the run with no further message.
  EXPECT_NE(h.journal.emitted()[1].afterCall, "locked");
  EXPECT_NE(h.journal.emitted()[1].afterCall, "resolve 3" + in);
  EXPECT_NE(h.journal.emitted()[1].afterCall, "resolve 5" + in);
  // Counts over the whole journal: two devices, two resolves. The programming reuses the packages
  // that were checked instead of looking for them again, so what is programmed is what was
  // compared with the list.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& e) { return e.rfind("resolve", 0) == 0; }),
            2);
  EXPECT_EQ(h.programmedOk, (std::set<int>{3, 5}));
  ASSERT_EQ(h.history.runs.size(), 1);
  const QList<DeviceResult>& recorded = h.history.runs.first();
  ASSERT_EQ(recorded.size(), 2);
  // The package digest is that of the INI file, not of the image it names; the image is covered by
  // the list, whose own digest is recorded beside it.
  EXPECT_EQ(recorded[0].packageDigest, ReleaseFolder::sha256(folder.read("zorvaflash.ini")));
  EXPECT_EQ(recorded[1].packageDigest, ReleaseFolder::sha256(folder.read("marvo/dunroflash.ini")));
  for (const DeviceResult& device : recorded)
    EXPECT_EQ(device.releaseListDigest, ReleaseFolder::sha256(folder.read("SHA256SUMS")));
  // Known from the start of the run on.
  ASSERT_EQ(h.history.begun.size(), 1);
  // The record stored before programming already holds the list's digest, so a run that is cut
  // short still tells which list it was checked against.
  EXPECT_EQ(h.history.begun.first()[1].releaseListDigest, recorded[1].releaseListDigest);
}

// Without a list nothing is checked, and each device still records its INI file's digest; a
// device whose package has no INI file there records none.
TEST(RunReleaseList, WithoutAListTheIniDigestIsRecorded) {
  RunHarness h(kListedDevices);
  ReleaseFolder folder;
  h.folder.folder = folder.dir.path();
  // Only the file on disk goes. The recording libraries still say that the package fits device 5,
  // so the run goes on and the one effect is a digest that cannot be taken.
  QFile::remove(folder.dir.filePath(QStringLiteral("marvo/dunroflash.ini")));

  EXPECT_EQ(h.start(), UpdateEngine::Start::Ran);

  ASSERT_EQ(h.history.runs.size(), 1);
  const QList<DeviceResult>& recorded = h.history.runs.first();
  EXPECT_EQ(recorded[0].packageDigest, ReleaseFolder::sha256(folder.read("zorvaflash.ini")));
  // Empty rather than the digest of no bytes, so a missing INI file cannot be taken for an empty
  // one.
  EXPECT_TRUE(recorded[1].packageDigest.isEmpty());
  EXPECT_TRUE(recorded[0].releaseListDigest.isEmpty());
  const Lines entries = h.journal.calls();
  // No "resolve" stands between the two entries: without a list there is nothing to check in
  // advance, and the packages are resolved at each device's turn.
  EXPECT_EQ(std::vector(entries.begin(), entries.begin() + 2),
            (Lines{"locked", "sleep inhibited"}));
  // Nothing is checked, so nothing is said before the sleep is inhibited.
  for (const Emitted& e : h.journal.emitted()) EXPECT_NE(e.afterCall, "locked") << e.signal;
}

}  // namespace

// A run the history cannot record is told so before its first programming call; where this
// computer's settings require every update recorded, it programs nothing.
TEST(RunLockAndHistory, ARunThatWouldNotBeRecordedIsToldSoOrRefusedBeforeProgramming) {
  // The same fault is tried under both settings, each with a new harness; the trace names the
  // setting when a check fails.
  for (const bool required : {false, true}) {
    SCOPED_TRACE(required);
    RunHarness h({{"tolmu", 7, true, "currentdir", 0}}, Fault::None);
    h.history.unrecorded = QStringLiteral("the journal cannot be written (disk full)");
    h.history.required = required;
    bool toldBeforeProgramming = false;
    // Looks at the log from inside the programming call, which proves that the warning was there
    // before the device was written and not merely at the end of the run. If nothing is
    // programmed, the flag stays false.
    h.whileProgramming = [&] {
      toldBeforeProgramming = !h.log.lines.filter(QStringLiteral("not be recorded")).isEmpty();
    };

    h.start();

    // Filtered by the reason itself, which both wordings contain, so the count of one also rules
    // out that a run is both warned about and refused.
    const QStringList told = h.log.lines.filter(h.history.unrecorded);
    ASSERT_EQ(told.size(), 1) << h.log.lines.join(u'\n').toStdString();
    const Lines entries = h.journal.calls();
    const bool programmed = std::any_of(entries.begin(), entries.end(), [](const std::string& e) {
      return e.find("DoProgram(7)") != std::string::npos;
    });
    // Where recording is required, the one line says that the update is not started, and DoProgram
    // must be missing from the journal. Otherwise the line is a warning that names the reason, and
    // device 7 is programmed all the same.
    if (required) {
      EXPECT_TRUE(told.first().startsWith(u"This update is not started"))
          << told.first().toStdString();
      EXPECT_FALSE(programmed);
    } else {
      EXPECT_EQ(told.first(), QStringLiteral("This update will not be recorded: the journal cannot "
                                             "be written (disk full)."));
      EXPECT_TRUE(programmed);
      EXPECT_TRUE(toldBeforeProgramming);
    }
  }
}
