// The run's steps, its error frame and its cleanup, and the results it reports.
#include "programming/UpdateEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "firmware/FirmwarePackages.h"
#include "history/record/DeviceRecord.h"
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

// The INI path that selecting the tag's package gives the family's library, as the libraries
// take it (backslash-separated, relative to the working folder); empty for a tag of no package.
QString packageIniPath(const DeviceFamily& family, const QString& tag) {
  for (const PackageLocation& package : family.packages())
    if (package.tag == tag) return package.iniPath;
  return {};
}

QString slashed(QString path) { return path.replace(u'\\', u'/'); }

// An INI file larger than this is hashed off the UI thread: it could take longer than a frame.
constexpr qint64 kHashInPlaceLimit = 1024 * 1024;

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
  m_stopRequested = false;
  m_running = true;  // while the check handles events, no other run starts
  m_chosenFamilies.clear();
  for (const DeviceRow& row : chosen) m_chosenFamilies.append(m_families.of(row.driverName));
  if (const std::optional<QString> refusal = checkReleaseList(chosen)) {
    m_running = false;
    m_chosenFamilies.clear();
    m_services.lock.unlock();
    emit statusChanged(tr("Not started: %1.").arg(*refusal));
    emit runRefused(
        tr("Not started: %1. Nothing was programmed: the firmware folder must match its release "
           "list.")
            .arg(*refusal));
    return Start::ReleaseListRefused;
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
  // The rows come from the shown list: each is taken as confirmed by the read that made it.
  m_confirmations =
      QList<Confirmation>(chosen.size(), Confirmation{m_deviceList.shownListGeneration(), true});
  runGuarded();
  m_running = false;
  m_chosen.clear();
  m_chosenFamilies.clear();
  m_confirmations.clear();
  return Start::Ran;
}

void UpdateEngine::stopAfterCurrentDevice() {
  if (!m_running) return;
  m_stopRequested = true;
  emit stopRequested();
}

std::optional<QString> UpdateEngine::checkReleaseList(const QList<DeviceRow>& chosen) {
  m_release = ReleaseCheck();
  m_resolvedTags.clear();
  m_packageDigests.clear();
  m_workingFolderNative = m_folder.native();
  if (!hasReleaseList(m_workingFolderNative)) return std::nullopt;
  emit statusChanged(tr("Checking the firmware files against SHA256SUMS..."));
  std::optional<QString> error = guarded([this, &chosen] {
    ReleaseCheck check;
    const QByteArray folder = m_workingFolderNative;
    runNonblocking([&check, &folder] { check = checkReleaseFolder(folder); });
    m_release = check;
    if (!m_release.problem.isEmpty()) return;
    // Every package the run will select must be one the list vouches for.
    for (qsizetype i = 0; i < chosen.size(); ++i) {
      const DeviceRow& row = chosen.at(i);
      const DeviceFamily* family = m_chosenFamilies.at(i);
      const QString tag = family ? m_resolver.resolveWith(row, family) : FirmwareTag::unknown;
      m_resolvedTags.append(tag);
      if (tag == FirmwareTag::unknown) continue;
      const QString ini = packageIniPath(*family, tag);
      if (m_release.digestOfPackage(ini).isEmpty()) {
        m_release.problem = tr("%1 is not in SHA256SUMS").arg(ini.isEmpty() ? tag : slashed(ini));
        return;
      }
    }
  });
  if (!error && !m_release.problem.isEmpty()) error = m_release.problem;
  if (error) qCDebug(lcRun) << "the release list refuses the run:" << *error;
  return error;
}

QString UpdateEngine::packageDigest(const DeviceFamily& family, const QString& tag) {
  const QString ini = packageIniPath(family, tag);
  if (m_release.present) return m_release.digestOfPackage(ini);
  if (ini.isEmpty()) return {};
  const QByteArray path = m_workingFolderNative + '/' + QFile::encodeName(slashed(ini));
  if (const auto known = m_packageDigests.constFind(path); known != m_packageDigests.constEnd())
    return *known;
  QString digest;
  if (regularFileSize(path) <= kHashInPlaceLimit)
    digest = sha256OfFile(path);
  else
    runNonblocking([&digest, &path] { digest = sha256OfFile(path); });
  m_packageDigests.insert(path, digest);
  return digest;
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
  for (const FlashLibraryAdapter* library : m_families.libraries())
    library->registerOutputCallback(m_libraries, PrintfCallback);
  m_decoder = OutputDecoder();
}

void UpdateEngine::programChosenDevices() {
  const int count = static_cast<int>(m_chosen.size());
  emit progressChanged(0, count);
  emit progressTextChanged(QString());  // not the count of an earlier run
  // Stored before the first programming call, so that a run that never ends leaves its rows.
  for (const DeviceRow& row : std::as_const(m_chosen))
    m_results.add(row).releaseListDigest = m_release.listDigest;
  // Said before any programming call: a run that leaves no record is never a surprise later.
  const QString unrecorded =
      m_services.history.beginRun(m_started, m_workingFolder, m_results.devices());
  m_results.setRunId(m_services.history.runId());
  if (!unrecorded.isEmpty()) {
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
    result.started = QDateTime::currentDateTimeUtc();
    emit deviceStarted(result, i, count);
    if (const DeviceFamily* family = m_chosenFamilies.at(i))
      programDevice(row, *family, result, i);
    else
      result.outcome = DeviceOutcome::NoPackage;
    result.ended = QDateTime::currentDateTimeUtc();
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
  // With a release list, the tags were resolved before the first programming call.
  const QString tag = position < m_resolvedTags.size() ? m_resolvedTags.at(position)
                                                       : m_resolver.resolveWith(row, &family);
  result.tag = tag;
  if (tag == FirmwareTag::unknown) {
    m_allOk = false;
    result.outcome = DeviceOutcome::NoPackage;
    m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  } else {
    result.packageDigest = packageDigest(family, tag);
    result.packageIni = slashed(packageIniPath(family, tag));
    m_resolver.applyWith(row, &family, tag);
  }

  // After the first failure the later devices keep their package selected but are not
  // programmed.
  if (m_allOk) m_allOk = mayProgram(row, result, position);
  if (m_allOk) {
    const QString heading = QStringLiteral("== %1 ==").arg(deviceName(row));
    flushOutput();
    emit deviceHeading(heading);
    emit ownLine(heading);
    // The last look at a stop is the worker's own, with nothing between it and the call: a stop
    // that came while the worker was being started still prevents the call.
    m_callMade = false;
    m_worker = std::make_unique<ProgramThread>(
        [this, &family, libraries = m_libraries, row]() mutable -> int32_t {
          if (m_stopRequested.load() || (m_stopSignalled && m_stopSignalled())) return 0;
          m_callMade = true;
          return family.program(libraries, row);
        });
    emit workerStarting();
    result.outcome = DeviceOutcome::Programming;
    m_services.history.updateDevice(position, result);
    // On the disk before the call, written off this thread while the window repaints.
    m_services.history.waitUntilJournalled();
    m_deviceOutput.clear();
    setOutputReceiver(this);
    result.libraryCode = ProgramNonblocking(*m_worker);
    setOutputReceiver(nullptr);
    if (!m_callMade) {
      stopAsked();  // says the stop, when only the worker had seen it
      m_allOk = false;
      result.outcome = DeviceOutcome::Stopped;
    } else if (result.libraryCode == 0) {
      result.outcome = DeviceOutcome::Updated;
    } else {
      m_allOk = false;
      result.outcome = DeviceOutcome::ProgrammingFailed;
      result.errorText = boundedErrorText(m_deviceOutput);
      m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
    }
    m_worker.reset();
  } else if (tag != FirmwareTag::unknown && result.outcome == DeviceOutcome::Pending) {
    result.outcome = DeviceOutcome::EarlierDeviceFailed;
  }

  m_folder.setNative(*m_folderToRestore);
  m_folderToRestore.reset();
}

// The look before a device is written: a stop asked for by now, or another device at the
// chosen one's index, keeps the programming call from being made.
bool UpdateEngine::mayProgram(const DeviceRow& row, DeviceResult& result, int position) {
  if (stopAsked()) {
    result.outcome = DeviceOutcome::Stopped;
    return false;
  }
  if (stillAttached(position)) return true;
  qCWarning(lcRun) << deviceName(row) << "is no longer attached at index" << row.index;
  result.outcome = DeviceOutcome::NotAttached;
  m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  return false;
}

bool UpdateEngine::stopAsked() {
  // Asked before the delivery: a signal seen here has been handed to the pipe already, so the
  // delivery carries it to its handler, which asks for the stop as any stop is asked for.
  const bool signalled = m_stopSignalled && m_stopSignalled();
  if (m_deliverPendingStops) m_deliverPendingStops();
  if (signalled && !m_stopRequested) stopAfterCurrentDevice();
  return m_stopRequested;
}

// Each device changed since a chosen device was last confirmed may have taken its place: the
// devices are read again and this device and every later one confirmed against that one read,
// so that a later device is never written on the strength of an older read. Without a change
// nothing is read.
bool UpdateEngine::stillAttached(int position) {
  const quint64 generation = m_deviceList.changeGeneration();
  if (m_confirmations.at(position).generation != generation) {
    // A change during the read moves the generation past this one: the next look reads again.
    const QList<DeviceRow> attached = m_deviceList.readAttachedDevices();
    for (qsizetype later = position; later < m_chosen.size(); ++later) {
      const DeviceRow& chosen = m_chosen.at(later);
      m_confirmations[later] = {
          generation, std::any_of(attached.begin(), attached.end(),
                                  [&chosen](const DeviceRow& d) { return sameDevice(d, chosen); })};
    }
  }
  return m_confirmations.at(position).attached;
}

void UpdateEngine::thread_display_string(const QByteArray& piece) {
  const QString text = m_decoder.decode(piece);
  if (text.isEmpty()) return;
  // What the error text needs of a failed call is its last lines: the start of a long output
  // is let go.
  m_deviceOutput += text;
  if (m_deviceOutput.size() > 2 * kKeptOutput)
    m_deviceOutput.remove(0, m_deviceOutput.size() - kKeptOutput);
  emit output(text);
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
  for (qsizetype i = 0; i < m_chosen.size(); ++i) {
    const DeviceRow& row = m_chosen.at(i);
    std::optional<QString> error = guarded([&] {
      emit statusChanged(tr("Restarting device %1...").arg(row.index));
      // Every row of the device list has a family; a row that has none is no device to restart.
      if (const DeviceFamily* family = m_chosenFamilies.at(i)) family->restart(m_libraries, row);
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
  const QStringList block = m_results.block();
  flushOutput();
  emit resultsReported(block);
  for (const QString& line : block) emit ownLine(line);
  m_services.history.endRun(m_results.devices());
}

void UpdateEngine::say(const QString& line) {
  flushOutput();
  emit warning(line);
  emit ownLine(line);
}

void UpdateEngine::flushOutput() {
  // What is left of the output of the call before belongs before the program's next line.
  const QString rest = m_decoder.finish();
  if (!rest.isEmpty()) emit output(rest);
}
