// Outcome texts, finding devices again after the restart, and the log's results block.
#include "programming/RunResults.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace {

bool sameDevice(const DeviceResult& result, const DeviceRow& row) {
  return result.driverName == row.driverName && result.serial == row.serial;
}

}  // namespace

QString DeviceResult::outcomeText() const {
  switch (outcome) {
    case DeviceOutcome::Updated:
      if (afterRestart == AfterRestart::Missing)
        return QCoreApplication::translate(
            "RunResults", "programmed, but missing from the device list after the restart");
      if (afterRestart == AfterRestart::Found && firmwareAfter == firmwareBefore)
        return QCoreApplication::translate("RunResults",
                                           "programmed, but still reports the old version");
      return QCoreApplication::translate("RunResults", "updated");
    case DeviceOutcome::ProgrammingFailed:
      return QCoreApplication::translate("RunResults", "programming failed (code %1)")
          .arg(libraryCode);
    case DeviceOutcome::NoPackage:
      return QCoreApplication::translate("RunResults", "no package for it in this folder");
    case DeviceOutcome::EarlierDeviceFailed:
      return QCoreApplication::translate("RunResults", "not programmed: an earlier device failed");
    case DeviceOutcome::EndedByError:
      return QCoreApplication::translate("RunResults",
                                         "not programmed: the run was ended by an error");
    case DeviceOutcome::SelectedLate:
      return QCoreApplication::translate("RunResults", "not programmed: selected after its turn");
    case DeviceOutcome::Stopped:
      return QCoreApplication::translate("RunResults", "not programmed: the update was stopped");
  }
  return {};
}

QString DeviceResult::outcomeKey() const {
  switch (outcome) {
    case DeviceOutcome::Updated:
      if (afterRestart == AfterRestart::Missing) return QStringLiteral("missing-after-restart");
      if (afterRestart == AfterRestart::Found && firmwareAfter == firmwareBefore)
        return QStringLiteral("version-unchanged");
      return QStringLiteral("updated");
    case DeviceOutcome::ProgrammingFailed:
      return QStringLiteral("programming-failed");
    case DeviceOutcome::NoPackage:
      return QStringLiteral("no-package");
    case DeviceOutcome::EarlierDeviceFailed:
      return QStringLiteral("earlier-device-failed");
    case DeviceOutcome::EndedByError:
      return QStringLiteral("ended-by-error");
    case DeviceOutcome::SelectedLate:
      return QStringLiteral("selected-late");
    case DeviceOutcome::Stopped:
      return QStringLiteral("stopped");
  }
  return {};
}

DeviceResult& RunResults::add(const DeviceRow& row) {
  DeviceResult result;
  result.name = row.caption;
  result.serial = row.serial;
  result.driverName = row.driverName;
  result.deviceIndex = row.deviceIndex();
  result.channel = row.channel;
  result.firmwareBefore = row.firmware;
  m_devices.append(result);
  return m_devices.last();
}

DeviceResult* RunResults::find(const DeviceRow& row) {
  const auto it = std::find_if(m_devices.begin(), m_devices.end(), [&row](const DeviceResult& r) {
    return sameDevice(r, row) && r.channel == row.channel;
  });
  return it == m_devices.end() ? nullptr : &*it;
}

void RunResults::addUnreached(const DeviceRow& row, DeviceOutcome outcome) {
  if (find(row) == nullptr) add(row).outcome = outcome;
}

void RunResults::verify(const DeviceListView& rebuilt) {
  for (DeviceResult& result : m_devices) {
    result.afterRestart = AfterRestart::Missing;
    result.firmwareAfter.clear();
    for (int i = 0; i < rebuilt.rowCount(); ++i) {
      const DeviceRow row = rebuilt.row(i);
      if (!sameDevice(result, row)) continue;
      result.afterRestart = AfterRestart::Found;
      result.firmwareAfter = row.firmware;
      break;
    }
  }
}

int RunResults::verifiedUpdates() const {
  return static_cast<int>(std::count_if(m_devices.begin(), m_devices.end(),
                                        std::mem_fn(&DeviceResult::verifiedUpdate)));
}

QStringList RunResults::block() const {
  QStringList lines{QCoreApplication::translate("RunResults", "Results: %1").arg(summary())};
  for (const DeviceResult& r : m_devices) {
    const QString after =
        r.afterRestart == AfterRestart::Found ? r.firmwareAfter : QStringLiteral("?");
    lines << QStringLiteral("%1  %2  %3 -> %4  %5")
                 .arg(r.name, r.serial, r.firmwareBefore, after, r.outcomeText());
  }
  return lines;
}

QString RunResults::summary() const {
  return QCoreApplication::translate("RunResults", "%1 of %2 updated")
      .arg(verifiedUpdates())
      .arg(m_devices.size());
}
