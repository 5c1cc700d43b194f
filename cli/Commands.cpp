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
#include "firmware/FirmwarePackages.h"
#include "platform/DeviceChangeSource.h"
#include "platform/TerminationSignals.h"
#include "programming/UpdateCore.h"

namespace {

// A device is the same device again when its driver and serial are: the index and channel
// change with the order of plugging.
QString deviceKey(const DeviceRow& row) { return row.driverName + u'/' + row.serial; }
QString deviceKey(const DeviceResult& result) { return result.driverName + u'/' + result.serial; }

QString packageOf(const DeviceRow& row, PackageResolver& packages) {
  const QString tag = packages.resolve(row);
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
    printer.printDevice(row, packageOf(row, context.core.packages), RunPrinter::Stream::Question);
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
    printer.printDevice(devices.row(i), packageOf(devices.row(i), context.core.packages));
  return kAllProgrammed;
}

int updateDevices(CommandContext& context, RunPrinter& printer, const QStringList& serials,
                  bool confirmed) {
  UpdateCore& core = context.core;
  // From the reading of the devices on, a device swapped at a chosen one's index is noticed,
  // while the question waits as during the run.
  DeviceChangeSource changes(
      [&core](DeviceChangeMessage& message) {
        message.result = 1;
        core.deviceList.noteDeviceChange();
      },
      context.benchFile);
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
    // The changes that came while the question waited are taken in now.
    QCoreApplication::processEvents();
  }

  // A signal lets the device being written finish; no further device is programmed.
  bool interrupted = false;
  TerminationSignals signalsDuringRun;
  QObject::connect(&signalsDuringRun, &TerminationSignals::received, &core.engine, [&] {
    interrupted = true;
    printer.printStopping();  // at every signal: a second Ctrl+C hears it again
    core.engine.stopAfterCurrentDevice();
  });
  QString refusal;
  const QMetaObject::Connection refused = QObject::connect(
      &core.engine, &UpdateEngine::runRefused, [&refusal](const QString& why) { refusal = why; });
  core.engine.setPendingStopDelivery([&signalsDuringRun] { signalsDuringRun.deliverPending(); },
                                     &TerminationSignals::stopSignalled);
  const UpdateEngine::Start start = core.engine.run(chosen);
  core.engine.setPendingStopDelivery({});
  signalsDuringRun.deliverPending();  // one whose handler ran after the run's last events
  QObject::disconnect(refused);
  if (start == UpdateEngine::Start::AnotherRunActive) {
    printer.printError(UpdateCommand::tr("Another update is running on this computer."), "error");
    return kAnotherRun;
  }
  if (start == UpdateEngine::Start::LockUnusable) {
    printer.printError(refusal, "error");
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
    connect(&context.core.engine, &UpdateEngine::runRefused, this, [](const QString& why) {
      std::fprintf(stderr, "zorvaflash-update: %s\n", why.toLocal8Bit().constData());
    });
  }

  int exec() {
    UpdateCore& core = m_context.core;
    core.deviceList.UpdateDeviceList();
    m_printer.printDeviceHeading();
    for (int i = 0; i < core.devices.rowCount(); ++i) {
      const DeviceRow row = core.devices.row(i);
      ++m_present[deviceKey(row)];
      m_seen.insert(deviceKey(row), row);
      m_printer.printDevice(row, packageOf(row, m_context.core.packages));
    }
    m_printer.printNote(
        UpdateCommand::tr(
            "Present devices are left as they are. Waiting for devices to be plugged in; "
            "Ctrl+C ends."),
        "waiting");
    DeviceChangeSource changes(
        [this](DeviceChangeMessage& message) {
          message.result = 1;
          m_context.core.deviceList.noteDeviceChange();
          m_check.start();
        },
        m_context.benchFile);
    core.engine.setPendingStopDelivery([this] { m_signals.deliverPending(); },
                                       &TerminationSignals::stopSignalled);
    QCoreApplication::exec();
    core.engine.setPendingStopDelivery({});
    return m_exitCode;
  }

 private:
  static constexpr int kRetryMs = 2000;
  // A restart re-enumerates a device: seen again this soon after a successful run, it was not
  // re-plugged. Only its first return counts as the restart.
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
    QHash<QString, int> present;
    for (int i = 0; i < core.devices.rowCount(); ++i) ++present[deviceKey(core.devices.row(i))];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto was = m_present.cbegin(); was != m_present.cend(); ++was)
      if (present.value(was.key()) < was.value()) {
        const DeviceRow row = m_seen.value(was.key());
        m_printer.printNote(tr("Unplugged: %1, serial %2").arg(row.caption, row.serial),
                            "unplugged");
      }
    for (int i = 0; i < core.devices.rowCount(); ++i) {
      const DeviceRow row = core.devices.row(i);
      const QString key = deviceKey(row);
      m_seen.insert(key, row);
      const int count = present.value(key);
      if (count <= m_present.value(key)) continue;  // nothing new under this key
      m_present[key] = count;                       // each newly plugged device is seen once
      if (count > 1) {
        // The engine tells devices apart by driver and serial: with two alike it could not make
        // sure that the device written is the one meant.
        ignore(row, tr("another attached device has the same driver and serial; unplug one of "
                       "them, then plug the other in again"));
        m_pending.remove(key);
        continue;
      }
      const qint64 ranAt = m_restarting.take(key);
      if (ranAt != 0 && now - ranAt < kRestartGraceMs) {
        ignore(row, tr("it is back from the restart after its update"));
        continue;
      }
      m_pending.insert(key);
    }
    m_present = present;
    // A device unplugged before its turn is no longer waited for.
    for (auto pending = m_pending.begin(); pending != m_pending.end();)
      pending = present.value(*pending) == 1 ? std::next(pending) : m_pending.erase(pending);
    QList<DeviceRow> chosen;
    for (int i = 0; i < core.devices.rowCount(); ++i)
      if (m_pending.contains(deviceKey(core.devices.row(i)))) chosen.append(core.devices.row(i));
    if (chosen.isEmpty()) return;

    const UpdateEngine::Start start = core.engine.run(chosen);
    if (start == UpdateEngine::Start::LockUnusable) {
      // Waiting would not mend it: the lock needs a person.
      m_exitCode = kAnotherRun;
      QCoreApplication::quit();
      return;
    }
    if (start == UpdateEngine::Start::AnotherRunActive) {
      m_printer.printError(
          UpdateCommand::tr("Another update is running on this computer; trying again."), "busy");
      m_retry.start();
      return;
    }
    m_pending.clear();
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    // Only a device programmed without error is expected back from a restart; one that failed
    // or was pulled is programmed again when it is plugged in again.
    for (const DeviceResult& result : core.engine.results().devices()) {
      if (result.programmed())
        m_restarting.insert(deviceKey(result), ended);
      else
        m_restarting.remove(deviceKey(result));
    }
    m_printer.printSummary(core.engine.results().devices(),
                           everyDeviceProgrammedAndBack(core.engine.results().devices())
                               ? kAllProgrammed
                               : kSomeFailed);
    if (m_stopping)
      QCoreApplication::quit();
    else
      m_check.start();  // devices plugged in meanwhile
  }

  void ignore(const DeviceRow& row, const QString& why) {
    m_printer.printNote(tr("Not programming %1, serial %2: %3").arg(row.caption, row.serial, why),
                        "ignored");
  }

  CommandContext& m_context;
  RunPrinter& m_printer;
  TerminationSignals m_signals;
  QTimer m_check;
  QTimer m_retry;
  QHash<QString, int> m_present;     // how many attached devices have each key
  QHash<QString, DeviceRow> m_seen;  // the latest row seen with each key, for naming it
  QSet<QString> m_pending;
  QHash<QString, qint64> m_restarting;  // when its successful run ended
  bool m_stopping = false;
  int m_exitCode = kInterrupted;
};

}  // namespace

int watchDevices(CommandContext& context, RunPrinter& printer) {
  Watch watch(context, printer);
  return watch.exec();
}
