// The run's steps, its error frame and its cleanup, and the results it reports.
#include "programming/ProgrammingRun.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "firmware/FirmwarePackages.h"
#include "platform/LogCategories.h"
#include "programming/CloseDeferral.h"
#include "programming/FamilyThreads.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgressLog.h"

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
    return QCoreApplication::translate("ProgrammingRun", "an unknown error");
  }
}

// A line of the program's own in the log: it never continues a line of library output, and the
// next output starts a line of its own.
void appendOwnLine(const QString& line) {
  if (LogLines* log = mainWindowLog()) log->appendLine(line);
  PartialLine = false;
}

QString deviceName(const DeviceRow& row) {
  return QCoreApplication::translate("ProgrammingRun", "%1, serial %2")
      .arg(row.caption, row.serial);
}

}  // namespace

ProgrammingRun::ProgrammingRun(DeviceListView& list, FlashLibraries libraries,
                               PackageResolver& resolver, CurrentFolder& folder, Tones& tones,
                               ScreenCursor& cursor, RunView& view, RunServices services,
                               QWidget* window)
    : m_list(list),
      m_libraries(libraries),
      m_resolver(resolver),
      m_folder(folder),
      m_tones(tones),
      m_cursor(cursor),
      m_view(view),
      m_services(services),
      m_window(window) {
  m_services.history.setUnavailableReport([](const QString& why) { appendOwnLine(why); });
}

ProgrammingRun::~ProgrammingRun() = default;

void ProgrammingRun::ProgramBtnClick() {
  // A rebuild while the update page shows drops the selection but leaves Start Upgrade enabled;
  // a run over no device must not report success.
  if (m_list.selectedCount() == 0) {
    m_view.setStatusText(QCoreApplication::translate("ProgrammingRun", "No devices are selected."));
    m_view.disableStartUpgrade();
    return;
  }
  // Two runs at once could write to the same device.
  const RunLockResult lock = m_services.lock.tryLock();
  if (lock.state == RunLockResult::HeldByAnotherRun) {
    m_view.setStatusText(QCoreApplication::translate(
        "ProgrammingRun", "Another update is running on this computer."));
    return;
  }
  if (lock.state == RunLockResult::Unavailable) appendOwnLine(lock.problem);
  // Only while the lock is held is every unfinished run in the history a dead one.
  if (lock.state == RunLockResult::Taken)
    m_services.history.markInterruptedRuns([](int runs) {
      if (runs > 0)
        appendOwnLine(QCoreApplication::translate("ProgrammingRun",
                                                  "%1 earlier update(s) never finished: the "
                                                  "program ended part-way. The update history "
                                                  "marks them as interrupted.")
                          .arg(runs));
    });
  struct Release {
    RunServices& services;
    ~Release() {
      services.inhibitor.release();
      services.lock.unlock();
    }
  } release{m_services};
  m_services.inhibitor.acquire(
      QCoreApplication::translate("ProgrammingRun", "Writing firmware to Vandrel devices"));
  CloseDeferral deferral(m_window);
  run();
}

void ProgrammingRun::run() {
  const QDateTime started = QDateTime::currentDateTimeUtc();
  const QString workingFolder = m_folder.get();
  m_results = RunResults();
  m_allOk = true;

  std::optional<QString> error = guarded([&] {
    setUp();
    programSelectedDevices(started, workingFolder);
  });
  if (error) {
    qCWarning(lcRun) << "the run was ended by an error:" << *error;
    appendOwnLine(
        QCoreApplication::translate("ProgrammingRun", "The update was stopped by an error: %1")
            .arg(*error));
    stopWorkerAndRestoreFolder();
    m_results.settleUnfinished(DeviceOutcome::EndedByError);
  }

  // No device is left unrestarted, whatever ended the programming.
  if (std::optional<QString> restartError = restartSelectedDevices(error.has_value())) {
    if (!error)
      appendOwnLine(
          QCoreApplication::translate("ProgrammingRun", "A device could not be restarted: %1")
              .arg(*restartError));
    error = error ? error : restartError;
  }

  if (std::optional<QString> reportError = guarded([&] { report(m_allOk && !error); }))
    qCWarning(lcRun) << "error in the report, ignored:" << *reportError;
  cleanUp();
  writeResults();
}

void ProgrammingRun::setUp() {
  m_view.setDoNotUpdateList(true);
  m_view.setCloseEnabled(false);
  m_cursor.showHourglass();
  m_view.setStatusText(QCoreApplication::translate("ProgrammingRun", "Programming..."));
  m_libraries.zorva.register_printf_callback_zorva(PrintfCallback);
  m_libraries.dunro.register_printf_callback(PrintfCallback);
  PartialLine = false;
}

void ProgrammingRun::programSelectedDevices(const QDateTime& started,
                                            const QString& workingFolder) {
  m_finished = 0;
  m_selected = m_list.selectedCount();
  m_view.setProgress(m_finished, m_selected);
  m_view.setProgressText(QString());  // not the count of an earlier run

  const int rows = m_list.rowCount();
  // Stored before the first programming call, so that a run that never ends leaves its rows.
  for (int i = 0; i < rows; ++i)
    if (m_list.isSelected(i)) m_results.add(m_list.row(i));
  m_services.history.beginRun(started, workingFolder, m_results.devices());

  for (int i = 0; i < rows; ++i) {
    if (!m_list.isSelected(i)) continue;
    const DeviceRow row = m_list.row(i);
    DeviceResult* known = m_results.find(row);
    DeviceResult& result = known != nullptr ? *known : m_results.add(row);
    const int position = static_cast<int>(m_results.positionOf(row));
    m_view.setStatusText(QCoreApplication::translate("ProgrammingRun", "Programming device %1...")
                             .arg(row.deviceIndex()));
    m_view.setProgressText(deviceName(row));
    const DeviceFamily family = familyOf(row.driverName);
    if (family != DeviceFamily::None)
      programDevice(row, family, result, position);
    else
      result.outcome = DeviceOutcome::NoPackage;
    m_services.history.updateDevice(position, result);
    qCDebug(lcRun) << deviceName(row) << "package" << result.tag << "outcome" << result.outcomeKey()
                   << "code" << result.libraryCode;
    // The selection may grow while events are handled (Select All is not blocked).
    ++m_finished;
    m_selected = std::max(m_selected, m_finished);
    m_view.setProgress(m_finished, m_selected);
  }
}

void ProgrammingRun::programDevice(const DeviceRow& row, DeviceFamily family, DeviceResult& result,
                                   int position) {
  m_folderToRestore = m_folder.get();
  const QString tag = m_resolver.resolve(row);
  result.tag = tag;
  if (tag == FirmwareTag::unknown) {
    m_allOk = false;
    result.outcome = DeviceOutcome::NoPackage;
    m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  } else {
    m_resolver.apply(tag, family);
  }

  // After the first failure the later devices keep their package selected but are not
  // programmed.
  if (m_allOk) {
    appendOwnLine(QStringLiteral("== %1 ==").arg(deviceName(row)));
    const int32_t index = row.deviceIndex();
    if (family == DeviceFamily::Newer)
      m_worker = std::make_unique<TZorvaThread>(m_libraries.zorva, row.driverName, index);
    else
      m_worker = std::make_unique<TDunroThread>(m_libraries.dunro, QString(), index);
    CurrentProgramThread = m_worker.get();
    result.outcome = DeviceOutcome::Programming;
    m_services.history.updateDevice(position, result);
    result.libraryCode = ProgramNonblocking(*m_worker, m_view);
    if (result.libraryCode == 0) {
      result.outcome = DeviceOutcome::Updated;
    } else {
      m_allOk = false;
      result.outcome = DeviceOutcome::ProgrammingFailed;
      m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
    }
    CurrentProgramThread = nullptr;
    m_worker.reset();
  } else if (tag != FirmwareTag::unknown) {
    result.outcome = DeviceOutcome::EarlierDeviceFailed;
  }

  m_folder.set(*m_folderToRestore);
  m_folderToRestore.reset();
}

void ProgrammingRun::stopWorkerAndRestoreFolder() {
  // After an error a worker may still be current, and the folder may still be a package's:
  // the worker must end before the folder changes back, and it must be freed.
  if (m_worker != nullptr) {
    waitUntilEnded(*m_worker);
    CurrentProgramThread = nullptr;
    m_worker.reset();
  }
  if (m_folderToRestore) {
    if (std::optional<QString> error = guarded([this] { m_folder.set(*m_folderToRestore); }))
      qCWarning(lcRun) << "the working folder could not be restored:" << *error;
    m_folderToRestore.reset();
  }
}

std::optional<QString> ProgrammingRun::restartSelectedDevices(bool endedByError) {
  std::optional<QString> firstError;
  const int rows = m_list.rowCount();
  for (int i = 0; i < rows; ++i) {
    if (!m_list.isSelected(i)) continue;
    const DeviceRow row = m_list.row(i);
    m_results.addUnreached(
        row, endedByError ? DeviceOutcome::EndedByError : DeviceOutcome::SelectedLate);
    // Each device is restarted even when restarting another one failed.
    std::optional<QString> error = guarded([&] {
      const int32_t index = row.deviceIndex();
      m_view.setStatusText(
          QCoreApplication::translate("ProgrammingRun", "Restarting device %1...").arg(index));
      if (row.driverName == u"tolmu")
        m_libraries.dunro.cleanup_and_reset(index);
      else
        m_libraries.zorva.cleanup_and_reset_zorva(row.driverName, index);
    });
    if (error) {
      qCWarning(lcRun) << "restarting" << deviceName(row) << "failed:" << *error;
      if (!firstError) firstError = error;
    }
  }
  return firstError;
}

void ProgrammingRun::report(bool allOk) {
  if (allOk) {
    m_view.setStatusText(QCoreApplication::translate("ProgrammingRun", "Success!"));
    m_view.processPendingMessages();
    for (const Tone& tone : kRunSucceeded) m_tones.beep(tone.frequencyHz, tone.durationMs);
    m_view.hideBackAndNext();
    m_view.makeCloseTheDefault();
    m_view.setFinished();
  } else {
    m_view.setStatusText(QCoreApplication::translate("ProgrammingRun", "Failure!"));
    m_view.processPendingMessages();
    m_tones.beep(kRunFailed.frequencyHz, kRunFailed.durationMs);
  }
}

void ProgrammingRun::cleanUp() {
  m_cursor.showDefault();
  m_view.setDoNotUpdateList(false);
  m_view.setCloseEnabled(true);
  if (std::optional<QString> error = guarded([this] { m_view.UpdateDeviceList(); }))
    qCWarning(lcRun) << "the device list could not be rebuilt:" << *error;
}

void ProgrammingRun::writeResults() {
  // A device unselected while the run went on was never reached.
  m_results.settleUnfinished(DeviceOutcome::NotReached);
  // The rebuilt list shows what each device reports after its restart.
  m_results.verify(m_list);
  const int devices = static_cast<int>(m_results.devices().size());
  m_view.setProgress(m_results.programmed(), devices);
  m_view.setProgressText(m_results.summary());
  for (const QString& line : m_results.block()) appendOwnLine(line);
  m_services.history.endRun(m_results.devices());
}
