// list, update and watch.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <unistd.h>

#include <iostream>
#include <string>

#include "cli/RunPrinter.h"
#include "cli/UpdateCommand.h"
#include "devices/DeviceFamily.h"
#include "firmware/FirmwareDir.h"
#include "firmware/FirmwarePackages.h"
#include "platform/DeviceChangeSource.h"
#include "platform/TerminationSignals.h"
#include "programming/UpdateCore.h"

namespace {

// A device is the same device again when its driver and serial are: the index and channel
// change with the order of plugging.
QString deviceKey(const DeviceRow& row) { return row.driverName + u'/' + row.serial; }
QString deviceKey(const DeviceResult& result) { return result.driverName + u'/' + result.serial; }

QString packageOf(const DeviceRow& row, FlashLibraries& flash) {
  if (familyOf(row.driverName) == DeviceFamily::None) return {};
  const QString tag = GetFirmwareDir(row, flash);
  return tag == FirmwareTag::unknown ? QString() : tag;
}

bool everyDeviceProgrammedAndBack(const QList<DeviceResult>& devices) {
  for (const DeviceResult& device : devices)
    if (device.outcome != DeviceOutcome::Updated || device.afterRestart != AfterRestart::Found)
      return false;
  return true;
}

// Asks on the terminal, on standard error so that it never mixes with the results; anything
// but yes declines.
bool confirm(const QList<DeviceRow>& chosen, RunPrinter& printer, CommandContext& context) {
  printer.ask(UpdateCommand::tr("These devices will be programmed:") + u'\n');
  printer.printDeviceHeading(RunPrinter::Stream::Question);
  for (const DeviceRow& row : chosen)
    printer.printDevice(row, packageOf(row, context.flash), RunPrinter::Stream::Question);
  printer.ask(
      UpdateCommand::tr("Program %n device(s)? [y/N] ", nullptr, static_cast<int>(chosen.size())));
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

}  // namespace

int listDevices(CommandContext& context, RunPrinter& printer) {
  context.core.deviceList.UpdateDeviceList();
  const DeviceModel& devices = context.core.devices;
  if (devices.rowCount() == 0) {
    printer.printError(UpdateCommand::tr("No attached device was found."), "error");
    return kNoDeviceMatched;
  }
  printer.printDeviceHeading();
  for (int i = 0; i < devices.rowCount(); ++i)
    printer.printDevice(devices.row(i), packageOf(devices.row(i), context.flash));
  return kAllProgrammed;
}

int updateDevices(CommandContext& context, RunPrinter& printer, const QStringList& serials,
                  bool confirmed) {
  UpdateCore& core = context.core;
  core.deviceList.UpdateDeviceList();
  QList<DeviceRow> chosen;
  QStringList missing = serials;
  for (int i = 0; i < core.devices.rowCount(); ++i) {
    const DeviceRow row = core.devices.row(i);
    if (serials.isEmpty() || serials.contains(row.serial)) chosen.append(row);
    missing.removeAll(row.serial);
  }
  for (const QString& serial : std::as_const(missing))
    printer.printError(UpdateCommand::tr("No attached device has the serial %1.").arg(serial),
                       "missing");
  if (chosen.isEmpty()) {
    printer.printError(UpdateCommand::tr("No device to update."), "error");
    return kNoDeviceMatched;
  }
  if (!confirmed) {
    if (!isatty(STDIN_FILENO)) {
      printer.printError(
          UpdateCommand::tr(
              "Not programming without a confirmation: run it on a terminal, or add --yes."),
          "error");
      return kUsage;
    }
    if (!confirm(chosen, printer, context)) {
      printer.printError(UpdateCommand::tr("Nothing was programmed."), "note");
      return kSomeFailed;
    }
  }

  // A signal lets the device being written finish; no further device is programmed.
  bool interrupted = false;
  TerminationSignals signalsDuringRun;
  QObject::connect(&signalsDuringRun, &TerminationSignals::received, &core.engine, [&] {
    interrupted = true;
    printer.printStopping();  // at every signal: a second Ctrl+C hears it again
    core.engine.stopAfterCurrentDevice();
  });
  if (core.engine.run(chosen) == UpdateEngine::Start::AnotherRunActive) {
    printer.printError(UpdateCommand::tr("Another update is running on this computer."), "error");
    return kAnotherRun;
  }
  const QList<DeviceResult>& results = core.engine.results().devices();
  const int code = interrupted                                                  ? kInterrupted
                   : everyDeviceProgrammedAndBack(results) && missing.isEmpty() ? kAllProgrammed
                                                                                : kSomeFailed;
  printer.printSummary(results, code);
  return code;
}

namespace {

// The production loop: every device plugged in while it runs is updated once per plug.
class Watch : public QObject {
 public:
  Watch(CommandContext& context, RunPrinter& printer) : m_context(context), m_printer(printer) {
    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, [this] { check(); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { check(); });
    connect(&m_signals, &TerminationSignals::received, this, [this] { stop(); });
  }

  int exec() {
    UpdateCore& core = m_context.core;
    core.deviceList.UpdateDeviceList();
    m_printer.printDeviceHeading();
    for (int i = 0; i < core.devices.rowCount(); ++i) {
      const DeviceRow row = core.devices.row(i);
      m_present.insert(deviceKey(row));
      m_printer.printDevice(row, packageOf(row, m_context.flash));
    }
    m_printer.printNote(
        UpdateCommand::tr(
            "Present devices are left as they are. Waiting for devices to be plugged in; "
            "Ctrl+C ends."),
        "waiting");
    DeviceChangeSource changes(
        [this](DeviceChangeMessage& message) {
          message.result = 1;
          m_check.start();
        },
        m_context.benchFile);
    QCoreApplication::exec();
    return kInterrupted;
  }

 private:
  static constexpr int kRetryMs = 2000;
  // A restart re-enumerates a device: seen again this soon after its run, it was not re-plugged.
  static constexpr qint64 kRestartGraceMs = 30000;

  void stop() {
    m_stopping = true;
    if (m_context.core.engine.isRunning()) {
      m_printer.printStopping();
      m_context.core.engine.stopAfterCurrentDevice();
    } else {
      QCoreApplication::quit();
    }
  }

  void check() {
    UpdateCore& core = m_context.core;
    if (m_stopping || core.engine.isRunning()) return;
    core.deviceList.UpdateDeviceList();
    QSet<QString> present;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < core.devices.rowCount(); ++i) {
      const QString key = deviceKey(core.devices.row(i));
      present.insert(key);
      const bool restarting = m_ranAt.contains(key) && now - m_ranAt.value(key) < kRestartGraceMs;
      if (!m_present.contains(key) && !restarting) m_pending.insert(key);
    }
    m_present = present;
    // A device unplugged before its turn is no longer waited for.
    m_pending.intersect(present);
    QList<DeviceRow> chosen;
    for (int i = 0; i < core.devices.rowCount(); ++i)
      if (m_pending.contains(deviceKey(core.devices.row(i)))) chosen.append(core.devices.row(i));
    if (chosen.isEmpty()) return;

    if (core.engine.run(chosen) == UpdateEngine::Start::AnotherRunActive) {
      m_printer.printError(
          UpdateCommand::tr("Another update is running on this computer; trying again."), "busy");
      m_retry.start();
      return;
    }
    m_pending.clear();
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    for (const DeviceResult& result : core.engine.results().devices())
      m_ranAt.insert(deviceKey(result), ended);
    m_printer.printSummary(core.engine.results().devices(),
                           everyDeviceProgrammedAndBack(core.engine.results().devices())
                               ? kAllProgrammed
                               : kSomeFailed);
    if (m_stopping)
      QCoreApplication::quit();
    else
      m_check.start();  // devices plugged in meanwhile
  }

  CommandContext& m_context;
  RunPrinter& m_printer;
  TerminationSignals m_signals;
  QTimer m_check;
  QTimer m_retry;
  QSet<QString> m_present;
  QSet<QString> m_pending;
  QHash<QString, qint64> m_ranAt;
  bool m_stopping = false;
};

}  // namespace

int watchDevices(CommandContext& context, RunPrinter& printer) {
  Watch watch(context, printer);
  return watch.exec();
}
