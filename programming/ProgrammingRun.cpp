// The run's steps, its error frame and its cleanup.
#include "programming/ProgrammingRun.h"

#include <algorithm>

#include "firmware/FirmwarePackages.h"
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

}  // namespace

ProgrammingRun::ProgrammingRun(DeviceListView& list, FlashLibraries libraries,
                               PackageResolver& resolver, CurrentFolder& folder, Tones& tones,
                               ScreenCursor& cursor, RunView& view, QWidget* window)
    : m_list(list),
      m_libraries(libraries),
      m_resolver(resolver),
      m_folder(folder),
      m_tones(tones),
      m_cursor(cursor),
      m_view(view),
      m_window(window) {}

ProgrammingRun::~ProgrammingRun() = default;

void ProgrammingRun::ProgramBtnClick() {
  // A rebuild while the update page shows drops the selection but leaves Start Upgrade enabled;
  // a run over no device must not report success.
  if (m_list.selectedCount() == 0) {
    m_view.setStatusText(QStringLiteral("No devices are selected."));
    m_view.disableStartUpgrade();
    return;
  }

  CloseDeferral deferral(m_window);
  try {
    m_view.setDoNotUpdateList(true);
    m_view.setCloseEnabled(false);
    m_cursor.showHourglass();
    m_view.setStatusText(QStringLiteral("Programming..."));
    m_libraries.zorva.register_printf_callback_zorva(PrintfCallback);
    m_libraries.dunro.register_printf_callback(PrintfCallback);
    PartialLine = false;
    programSelectedDevices();
  } catch (...) {
    // An error ends the run quietly: the status line keeps what it showed.
  }
  cleanUp();
}

void ProgrammingRun::programSelectedDevices() {
  bool allOk = true;
  m_finished = 0;
  m_selected = m_list.selectedCount();
  m_view.setProgress(m_finished, m_selected);

  const int rows = m_list.rowCount();
  for (int i = 0; i < rows; ++i) {
    if (!m_list.isSelected(i)) continue;
    const DeviceRow row = m_list.row(i);
    m_view.setStatusText(QStringLiteral("Programming device %1...").arg(row.deviceIndex()));
    const DeviceFamily family = familyOf(row.driverName);
    if (family != DeviceFamily::None) allOk = programDevice(row, family, allOk);
    // The selection may grow while events are handled (Select All is not blocked).
    ++m_finished;
    m_selected = std::max(m_selected, m_finished);
    m_view.setProgress(m_finished, m_selected);
  }

  restartSelectedDevices();
  report(allOk);
}

bool ProgrammingRun::programDevice(const DeviceRow& row, DeviceFamily family, bool allOk) {
  m_folderToRestore = m_folder.get();
  const QString tag = m_resolver.resolve(row);
  if (tag == FirmwareTag::unknown) {
    allOk = false;
    m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
  } else {
    m_resolver.apply(tag, family);
  }

  // After the first failure the later devices keep their package selected but are not
  // programmed.
  if (allOk) {
    const int32_t index = row.deviceIndex();
    if (family == DeviceFamily::Newer)
      m_worker = std::make_unique<TZorvaThread>(m_libraries.zorva, row.driverName, index);
    else
      m_worker = std::make_unique<TDunroThread>(m_libraries.dunro, QString(), index);
    CurrentProgramThread = m_worker.get();
    if (ProgramNonblocking(*m_worker, m_view) != 0) {
      allOk = false;
      m_tones.beep(kDeviceFailed.frequencyHz, kDeviceFailed.durationMs);
    }
    CurrentProgramThread = nullptr;
    m_worker.reset();
  }

  m_folder.set(*m_folderToRestore);
  m_folderToRestore.reset();
  return allOk;
}

void ProgrammingRun::restartSelectedDevices() {
  const int rows = m_list.rowCount();
  for (int i = 0; i < rows; ++i) {
    if (!m_list.isSelected(i)) continue;
    const DeviceRow row = m_list.row(i);
    const int32_t index = row.deviceIndex();
    m_view.setStatusText(QStringLiteral("Restarting device %1...").arg(index));
    if (row.driverName == u"tolmu")
      m_libraries.dunro.cleanup_and_reset(index);
    else
      m_libraries.zorva.cleanup_and_reset_zorva(row.driverName, index);
  }
}

void ProgrammingRun::report(bool allOk) {
  m_view.setProgress(m_selected, m_selected);
  if (allOk) {
    m_view.setStatusText(QStringLiteral("Success!"));
    m_view.processPendingMessages();
    for (const Tone& tone : kRunSucceeded) m_tones.beep(tone.frequencyHz, tone.durationMs);
    m_view.hideBackAndNext();
    m_view.makeCloseTheDefault();
    m_view.setFinished();
  } else {
    m_view.setStatusText(QStringLiteral("Failure!"));
    m_view.processPendingMessages();
    m_tones.beep(kRunFailed.frequencyHz, kRunFailed.durationMs);
  }
}

void ProgrammingRun::cleanUp() {
  // After an error a worker may still be current, and the folder may still be a package's:
  // the worker must end before the folder changes back, and it must be freed.
  if (m_worker != nullptr) {
    waitUntilEnded(*m_worker);
    CurrentProgramThread = nullptr;
    m_worker.reset();
  }
  if (m_folderToRestore) {
    try {
      m_folder.set(*m_folderToRestore);
    } catch (...) {
      // The folder that failed to be restored in the run fails here as well; the rest of the
      // cleanup must still happen.
    }
    m_folderToRestore.reset();
  }
  m_cursor.showDefault();
  m_view.setDoNotUpdateList(false);
  m_view.setCloseEnabled(true);
  m_view.UpdateDeviceList();
}
