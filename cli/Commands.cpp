// list, update and watch.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <iostream>
#include <string>

#include "cli/PlugTracker.h"
#include "cli/RunPrinter.h"
#include "cli/UpdateCommand.h"
#include "firmware/FirmwarePackages.h"
#include "history/StoreAddress.h"
#include "platform/DeviceChangeSource.h"
#include "platform/TerminationSignals.h"
#include "programming/UpdateCore.h"

namespace {

// Maps the resolver's unknown tag to an empty string, so every device table built here marks a
// device without a package by an empty second field.
QString packageOf(const DeviceRow& row, PackageResolver& packages) {
  const QString tag = packages.resolve(row);
  return tag == FirmwareTag::unknown ? QString() : tag;
}

// Asks on the terminal, on standard error so that it never mixes with the results; anything
// but yes declines.
bool confirm(const QList<DeviceRow>& chosen, RunPrinter& printer, CommandContext& context) {
  printer.ask(UpdateCommand::tr("These devices will be programmed:") + u'\n');
  QList<ListedDevice> table;
  for (const DeviceRow& row : chosen) table.append({row, packageOf(row, context.core.packages)});
  printer.printDevices(table, RunPrinter::Stream::Question);
  printer.ask(
      UpdateCommand::tr("Program %n device(s)? [y/N] ", nullptr, static_cast<int>(chosen.size())));
  std::string answer;
  // Only the end of input or a read error lands here. A bare Enter is read as an empty answer,
  // which confirmsUpdate declines.
  if (!std::getline(std::cin, answer)) {
    printer.ask(QStringLiteral("\n"));  // the end of input left the cursor after the question
    return false;
  }
  return confirmsUpdate(QString::fromLocal8Bit(answer));
}

}  // namespace

// Trimming and case folding come first, so " YES " is compared as "yes".
bool confirmsUpdate(const QString& answer) {
  const QString word = answer.trimmed().toCaseFolded();
  if (word.isEmpty()) return false;
  QStringList yes = {QStringLiteral("y"), QStringLiteral("yes")};
  // The translated text may hold several words separated by blanks. They are added to the English
  // ones, so "y" and "yes" confirm in every language.
  yes += UpdateCommand::tr("y yes", "the answers to the question before an update that confirm it")
             .toCaseFolded()
             .split(u' ', Qt::SkipEmptyParts);
  return yes.contains(word);
}

// The order of the tests ranks the outcomes: an interrupted run gives 130 even when a device
// failed or a serial was missing. With neither flag set, an empty device list gives 0.
int updateExitCode(const QList<DeviceResult>& devices, bool interrupted, bool serialMissing) {
  if (interrupted) return kInterrupted;
  if (serialMissing) return kSomeFailed;
  // Being programmed is not enough: if two devices were programmed and one was not found after its
  // restart, the code is 1.
  for (const DeviceResult& device : devices)
    if (!device.programmed() || device.afterRestart != AfterRestart::Found) return kSomeFailed;
  return kAllProgrammed;
}

int listDevices(CommandContext& context, RunPrinter& printer) {
  context.core.deviceList.UpdateDeviceList();
  const DeviceModel& devices = context.core.devices;
  if (devices.rowCount() == 0) {
    printer.printError(UpdateCommand::tr("No attached device was found."), "error");
    return kNoDeviceMatched;
  }
  // The whole table at once: sized to its entries, and written in one piece.
  QList<ListedDevice> table;
  table.reserve(devices.rowCount());
  for (int i = 0; i < devices.rowCount(); ++i)
    table.append({devices.row(i), packageOf(devices.row(i), context.core.packages)});
  printer.printDevices(table);
  return kAllProgrammed;
}

// Reads the devices, picks the chosen ones, asks if need be, runs the engine and turns its results
// into the exit code. Each refusal returns early with its own message, before any summary is
// printed.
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
  // Starts with every serial named and loses those that are attached. With A, B and A named and
  // only A attached, removeAll takes out both A entries and B is reported once. With no serials
  // named it stays empty.
  QStringList missing = serials;
  for (int i = 0; i < core.devices.rowCount(); ++i) {
    const DeviceRow row = core.devices.row(i);
    if (serials.isEmpty() || serials.contains(row.serial)) chosen.append(row);
    missing.removeAll(row.serial);
  }
  for (const QString& serial : std::as_const(missing))
    printer.printError(UpdateCommand::tr("No attached device has the serial %1.").arg(serial),
                       "missing");
  // A missing serial alone does not end the command: the devices that were found are still
  // programmed, and the missing one turns the exit code into kSomeFailed at the end.
  if (chosen.isEmpty()) {
    printer.printError(UpdateCommand::tr("No device to update."), "error");
    return kNoDeviceMatched;
  }
  if (!confirmed) {
    // Checked after the choice of devices, so a call that matches nothing returns kNoDeviceMatched
    // even without a terminal. A "yes" piped into standard input is not read.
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
  // Declared after the flag its handler sets, so it is destroyed first and its connection never
  // outlives that flag.
  TerminationSignals signalsDuringRun;
  QObject::connect(&signalsDuringRun, &TerminationSignals::received, &core.engine, [&] {
    interrupted = true;
    printer.printStopping();  // at every signal: a second Ctrl+C hears it again
    core.engine.stopAfterCurrentDevice();
  });
  QString refusal;
  // This connection has no receiver object to end it, and the engine outlives this call. It must
  // be disconnected before the local refusal text goes away.
  const QMetaObject::Connection refused = QObject::connect(
      &core.engine, &UpdateEngine::runRefused, [&refusal](const QString& why) { refusal = why; });
  core.engine.setPendingStopDelivery([&signalsDuringRun] { signalsDuringRun.deliverPending(); },
                                     &TerminationSignals::stopSignalled);
  // Returns once the run has ended or was refused, so the results can be read straight after it.
  const UpdateEngine::Start start = core.engine.run(chosen);
  // The engine must not keep the callback, which refers to the local signals object.
  core.engine.setPendingStopDelivery({});
  signalsDuringRun.deliverPending();  // one whose handler ran after the run's last events
  QObject::disconnect(refused);
  if (start == UpdateEngine::Start::AnotherRunActive) {
    printer.printError(UpdateCommand::tr("Another update is running on this computer."), "error");
    return kAnotherRun;
  }
  // Shares its exit code with a run active elsewhere, but prints the reason the engine gave.
  if (start == UpdateEngine::Start::LockUnusable) {
    printer.printError(refusal, "error");
    return kAnotherRun;
  }
  if (start == UpdateEngine::Start::ReleaseListRefused) {
    printer.printError(refusal, "error");
    return kReleaseListRefused;
  }
  const QList<DeviceResult>& results = core.engine.results().devices();
  const int code = updateExitCode(results, interrupted, !missing.isEmpty());
  printer.printSummary(results, core.engine.results().runId(), code);
  return code;
}

namespace {

// The production loop: every device plugged in while it runs is updated once per plug.
class Watch : public QObject {
 public:
  Watch(CommandContext& context, RunPrinter& printer) : m_context(context), m_printer(printer) {
    // Single shot with no delay: several changes arriving together restart the same timer and lead
    // to one check from the event loop.
    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, [this] { check(); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { check(); });
    connect(&m_signals, &TerminationSignals::received, this, [this] { stop(); });
    connect(&context.core.engine, &UpdateEngine::runRefused, this,
            [this](const QString& why) { m_refusal = why; });
  }

  int exec() {
    UpdateCore& core = m_context.core;
    // A line's technician sees at once where this bench records, and under which name.
    std::fprintf(stderr, "%s\n",
                 UpdateCommand::tr("zorvaflash-update: recording to %1 as bench %2")
                     .arg(StoreAddress::configured().text, StoreAddress::benchName())
                     .toLocal8Bit()
                     .constData());
    core.deviceList.UpdateDeviceList();
    QList<DeviceRow> attached;
    QList<ListedDevice> table;
    for (int i = 0; i < core.devices.rowCount(); ++i) {
      attached.append(core.devices.row(i));
      table.append({attached.last(), packageOf(attached.last(), m_context.core.packages)});
    }
    m_printer.printDevices(table);
    // The devices present now are the tracker's starting point, against which later readings are
    // compared.
    m_tracker.start(attached);
    m_printer.printNote(
        UpdateCommand::tr(
            "Present devices are left as they are. Waiting for devices to be plugged in; "
            "Ctrl+C ends."),
        "waiting");
    // The handler only notes the change and starts the timer; reading the devices and programming
    // them wait for check().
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
    // The callback captures this object, which is local to watchDevices, while the engine lives
    // on.
    core.engine.setPendingStopDelivery({});
    return m_exitCode;
  }

 private:
  static constexpr int kRetryMs = 2000;

  // While a run is active the event loop is not left here: the current device finishes, and
  // check() quits after printing the summary.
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
    // A change during a run ends here without a reading. It is not lost, as the check started
    // after the run reads the devices again.
    if (m_stopping || core.engine.isRunning()) return;
    core.deviceList.UpdateDeviceList();
    QList<DeviceRow> attached;
    for (int i = 0; i < core.devices.rowCount(); ++i) attached.append(core.devices.row(i));
    // Notices are printed even when no device is waiting to be programmed.
    for (const PlugTracker::Notice& notice : m_tracker.update(attached))
      m_printer.printNote(notice.text(), notice.event());
    const QList<DeviceRow> chosen = m_tracker.waiting();
    if (chosen.isEmpty()) return;

    const UpdateEngine::Start start = core.engine.run(chosen);
    if (start == UpdateEngine::Start::LockUnusable ||
        start == UpdateEngine::Start::ReleaseListRefused) {
      // Waiting would not mend it: the lock or the firmware folder needs a person.
      m_printer.printError(m_refusal, "error");
      m_exitCode = start == UpdateEngine::Start::LockUnusable ? kAnotherRun : kReleaseListRefused;
      QCoreApplication::quit();
      return;
    }
    if (start == UpdateEngine::Start::AnotherRunActive) {
      m_printer.printError(
          UpdateCommand::tr("Another update is running on this computer; trying again."), "busy");
      // The tracker is not told of a run on this path; the check two seconds later asks it again
      // for the waiting devices.
      m_retry.start();
      return;
    }
    const QList<DeviceResult>& results = core.engine.results().devices();
    // Hands the outcome to the tracker before the next check asks it what is waiting.
    m_tracker.runEnded(results);
    // This code goes into the summary of the one run. The exit code of watch is kept apart in
    // m_exitCode, so a failed device does not end the loop or change it.
    m_printer.printSummary(results, core.engine.results().runId(),
                           updateExitCode(results, false, false));
    // Set when a signal came during the run that has just ended.
    if (m_stopping)
      QCoreApplication::quit();
    else
      m_check.start();  // devices plugged in meanwhile
  }

  CommandContext& m_context;
  RunPrinter& m_printer;
  PlugTracker m_tracker;
  TerminationSignals m_signals;
  QTimer m_check;
  QTimer m_retry;
  // Filled by runRefused during run() and printed right after it returns.
  QString m_refusal;
  bool m_stopping = false;
  // Stays so when a signal ends the loop; only a refusal that waiting cannot mend replaces it.
  int m_exitCode = kInterrupted;
};

}  // namespace

int watchDevices(CommandContext& context, RunPrinter& printer) {
  Watch watch(context, printer);
  return watch.exec();
}
