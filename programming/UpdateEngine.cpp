// The run's steps, its error frame and its cleanup, and the results it reports.
#include "programming/UpdateEngine.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "firmware/FirmwarePackages.h"
#include "platform/LogCategories.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgramThread.h"

namespace {

struct Tone {
  int frequencyHz;
  int durationMs;
};
constexpr Tone kDeviceFailed{262, 100};
constexpr Tone kRunFailed{262, 400};
constexpr Tone kRunSucceeded[] = {{523, 200}, {659, 200}, {784, 200}, {1046, 400}};

// Runs `step`; an exception becomes the text that names it.
std::optional<QString> guarded(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QCoreApplication::translate("UpdateEngine", "an unknown error");
  }
}

QString deviceName(const DeviceRow& row) {
  return QCoreApplication::translate("UpdateEngine", "%1, serial %2").arg(row.caption, row.serial);
}

// The device at the row's index is the one chosen: the index alone would name whichever device
// took that place after the chosen one was unplugged.
bool sameDevice(const DeviceRow& attached, const DeviceRow& chosen) {
  return attached.index == chosen.index && attached.driverName == chosen.driverName &&
         attached.serial == chosen.serial;
}

}  // namespace

UpdateEngine::UpdateEngine(DeviceListUpdater& deviceList, const DeviceRows& devices,
                           const DeviceFamilies& families, FlashLibraries libraries,
                           PackageResolver& resolver, CurrentFolder& folder, Tones& tones,
                           RunServices services, QObject* parent)
    : QObject(parent),
      m_deviceList(deviceList),
      m_devices(devices),
      m_families(families),
      m_libraries(libraries),
      m_resolver(resolver),
      m_folder(folder),
      m_tones(tones),
      m_services(services) {
  m_services.history.setUnavailableReport([this](const QString& why) { say(why); });
}

UpdateEngine::~UpdateEngine() { setOutputReceiver(nullptr); }

UpdateEngine::Start UpdateEngine::run(const QList<DeviceRow>& chosen) {
  if (m_running) return Start::AnotherRunActive;
  // A rebuild while the update page shows drops the selection but leaves Start Upgrade enabled;
  // a run over no device must not report success.
  if (chosen.isEmpty()) {
    emit statusChanged(tr("No devices are selected."));
    return Start::NothingChosen;
  }
  // Two runs at once could write to the same device.
  const RunLockResult lock = m_services.lock.tryLock();
  if (lock.state == RunLockResult::HeldByAnotherRun) {
    emit statusChanged(tr("Another update is running on this computer."));
    return Start::AnotherRunActive;
  }
  // Without the lock nothing keeps a second run off the same devices.
  if (lock.state == RunLockResult::Unavailable) {
    emit statusChanged(tr("Not started: the run lock cannot be used."));
    emit runRefused(lock.problem);
    return Start::LockUnusable;
  }
  // Only while the lock is held is every unfinished run in the history a dead one.
  m_services.history.markInterruptedRuns([this](int runs) {
    if (runs > 0)
      say(tr("%1 earlier update(s) never finished: the program ended part-way. The update "
             "history marks them as interrupted.")
              .arg(runs));
  });
  struct Release {
    RunServices& services;
    ~Release() {
      services.inhibitor.release();
      services.lock.unlock();
    }
  } release{m_services};
  m_services.inhibitor.acquire(tr("Writing firmware to Vandrel devices"));

  m_chosen = chosen;
  m_running = true;
  m_stopRequested = false;
  runGuarded();
  m_running = false;
  m_chosen.clear();
  return Start::Ran;
}

void UpdateEngine::stopAfterCurrentDevice() {
  if (!m_running) return;
  m_stopRequested = true;
  emit stopRequested();
}

void UpdateEngine::runGuarded() {
  m_started = QDateTime::currentDateTimeUtc();
  m_workingFolder = m_folder.get();
  m_results = RunResults();
  m_allOk = true;

  std::optional<QString> error = guarded([this] {
    setUp();
    programChosenDevices();
  });
  if (error) {
    qCWarning(lcRun) << "the run was ended by an error:" << *error;
    say(tr("The update was stopped by an error: %1").arg(*error));
    stopWorkerAndRestoreFolder();
    m_results.settleUnfinished(DeviceOutcome::EndedByError);
  }

  // No device is left unrestarted, whatever ended the programming.
  if (std::optional<QString> restartError = restartChosenDevices()) {
    if (!error) say(tr("A device could not be restarted: %1").arg(*restartError));
    error = error ? error : restartError;
  }

  if (std::optional<QString> reportError = guarded([&] { report(m_allOk && !error); }))
    qCWarning(lcRun) << "error in the report, ignored:" << *reportError;
  cleanUp();
  writeResults();
  emit runFinished(m_allOk && !error);
}

void UpdateEngine::setUp() {
  m_deviceList.setDoNotUpdateList(true);
  emit runningChanged(true);
  emit statusChanged(tr("Programming..."));
  for (const DeviceFamily* family : m_families.all())
    family->registerOutputCallback(m_libraries, PrintfCallback);
  m_decoder = OutputDecoder();
}

void UpdateEngine::programChosenDevices() {
  const int count = static_cast<int>(m_chosen.size());
  emit progressChanged(0, count);
  emit progressTextChanged(QString());  // not the count of an earlier run
  // Stored before the first programming call, so that a run that never ends leaves its rows.
  for (const DeviceRow& row : std::as_const(m_chosen)) m_results.add(row);
  // Said before any programming call: a run that leaves no record is never a surprise later.
  if (const QString unrecorded =
          m_services.history.beginRun(m_started, m_workingFolder, m_results.devices());
      !unrecorded.isEmpty()) {
    if (m_services.history.recordRequired()) {
      say(tr("This update is not started: it would not be recorded (%1), and this computer's "
             "settings require every update to be recorded (history/required).")
              .arg(unrecorded));
      m_allOk = false;
      m_results.settleUnfinished(DeviceOutcome::NotReached);
      return;
    }
    say(tr("This update will not be recorded: %1.").arg(unrecorded));
  }

  for (int i = 0; i < count; ++i) {
    const DeviceRow& row = m_chosen.at(i);
    if (m_stopRequested) {
      // The devices not reached are restarted and reported like any other.
      m_allOk = false;
      m_results.settleUnfinished(DeviceOutcome::Stopped);
      break;
    }
    DeviceResult& result = m_results.device(i);
    emit statusChanged(tr("Programming device %1...").arg(row.index));
    emit progressTextChanged(deviceName(row));
    emit deviceStarted(result, i, count);
    if (const DeviceFamily* family = m_families.of(row.driverName))
      programDevice(row, *family, result, i);
    else
      result.outcome = DeviceOutcome::NoPackage;
    m_services.history.updateDevice(i, result);
    qCDebug(lcRun) << deviceName(row) << "package" << result.tag << "outcome" << result.outcomeKey()
                   << "code" << result.libraryCode;
    emit deviceFinished(result);
    emit progressChanged(i + 1, count);
  }
}

void UpdateEngine::programDevice(const DeviceRow& row, const DeviceFamily& family,
                                 DeviceResult& result, int position) {
  m_folderToRestore = m_folder.native();
  const QString tag = m_resolver.resolve(row);
  result.tag = tag;
  if (tag == FirmwareTag::unknown) {
    m_allOk = false;
    result.outcome = DeviceOutcome::NoPackage;
    m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  } else {
    m_resolver.apply(row, tag);
  }

  // After the first failure the later devices keep their package selected but are not
  // programmed.
  if (m_allOk) m_allOk = mayProgram(row, result);
  if (m_allOk) {
    say(QStringLiteral("== %1 ==").arg(deviceName(row)));
    m_worker = std::make_unique<ProgramThread>([&family, libraries = m_libraries, row]() mutable {
      return family.program(libraries, row);
    });
    emit workerStarting();
    result.outcome = DeviceOutcome::Programming;
    m_services.history.updateDevice(position, result);
    // On the disk before the call, written off this thread while the window repaints.
    m_services.history.waitUntilJournalled();
    setOutputReceiver(this);
    result.libraryCode = ProgramNonblocking(*m_worker);
    setOutputReceiver(nullptr);
    if (result.libraryCode == 0) {
      result.outcome = DeviceOutcome::Updated;
    } else {
      m_allOk = false;
      result.outcome = DeviceOutcome::ProgrammingFailed;
      m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
    }
    m_worker.reset();
  } else if (tag != FirmwareTag::unknown && result.outcome == DeviceOutcome::Pending) {
    result.outcome = DeviceOutcome::EarlierDeviceFailed;
  }

  m_folder.setNative(*m_folderToRestore);
  m_folderToRestore.reset();
}

// The last look before a device is written: a stop asked for by now, or another device at the
// chosen one's index, keeps the programming call from being made.
bool UpdateEngine::mayProgram(const DeviceRow& row, DeviceResult& result) {
  if (m_deliverPendingStops) m_deliverPendingStops();
  if (m_stopRequested) {
    result.outcome = DeviceOutcome::Stopped;
    return false;
  }
  if (!m_deviceList.devicesChangedSinceRead()) return true;
  const QList<DeviceRow> attached = m_deviceList.readAttachedDevices();
  if (std::any_of(attached.begin(), attached.end(),
                  [&row](const DeviceRow& device) { return sameDevice(device, row); }))
    return true;
  qCWarning(lcRun) << deviceName(row) << "is no longer attached at index" << row.index;
  result.outcome = DeviceOutcome::NotAttached;
  m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  return false;
}

void UpdateEngine::thread_display_string(const QByteArray& piece) {
  const QString text = m_decoder.decode(piece);
  if (!text.isEmpty()) emit output(text);
}

void UpdateEngine::stopWorkerAndRestoreFolder() {
  // After an error a worker may still be current, and the folder may still be a package's:
  // the worker must end before the folder changes back, and it must be freed.
  if (m_worker != nullptr) {
    waitUntilEnded(*m_worker);
    setOutputReceiver(nullptr);
    m_worker.reset();
  }
  if (m_folderToRestore) {
    if (std::optional<QString> error = guarded([this] { m_folder.setNative(*m_folderToRestore); }))
      qCWarning(lcRun) << "the working folder could not be restored:" << *error;
    m_folderToRestore.reset();
  }
}

std::optional<QString> UpdateEngine::restartChosenDevices() {
  std::optional<QString> firstError;
  // Each device is restarted even when restarting another one failed.
  for (const DeviceRow& row : std::as_const(m_chosen)) {
    std::optional<QString> error = guarded([&] {
      emit statusChanged(tr("Restarting device %1...").arg(row.index));
      // Every row of the device list has a family; a row that has none is no device to restart.
      if (const DeviceFamily* family = m_families.of(row.driverName))
        family->restart(m_libraries, row);
    });
    if (error) {
      qCWarning(lcRun) << "restarting" << deviceName(row) << "failed:" << *error;
      if (!firstError) firstError = error;
    }
  }
  return firstError;
}

void UpdateEngine::report(bool allOk) {
  if (allOk) {
    emit statusChanged(tr("Success!"));
    processPendingMessagesOnce();
    for (const Tone& tone : kRunSucceeded) m_tones.beep(tone.frequencyHz, tone.durationMs);
    emit succeeded();
  } else {
    emit statusChanged(tr("Failure!"));
    processPendingMessagesOnce();
    m_tones.beep(kRunFailed.frequencyHz, kRunFailed.durationMs);
  }
}

void UpdateEngine::cleanUp() {
  emit runningChanged(false);
  m_deviceList.setDoNotUpdateList(false);
  if (std::optional<QString> error = guarded([this] { m_deviceList.UpdateDeviceList(); }))
    qCWarning(lcRun) << "the device list could not be rebuilt:" << *error;
}

void UpdateEngine::writeResults() {
  // The rebuilt list shows what each device reports after its restart.
  m_results.verify(m_devices);
  const int devices = static_cast<int>(m_results.devices().size());
  emit progressChanged(m_results.programmed(), devices);
  emit progressTextChanged(m_results.summary());
  for (const QString& line : m_results.block()) say(line);
  m_services.history.endRun(m_results.devices());
}

void UpdateEngine::say(const QString& line) {
  // What is left of the output of the call before belongs before this line.
  const QString rest = m_decoder.finish();
  if (!rest.isEmpty()) emit output(rest);
  emit ownLine(line);
}
