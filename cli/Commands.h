// The three commands of zorvaflash-update over the update core: list the attached devices,
// update chosen devices, and the production loop that updates each device as it is plugged in.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct DeviceResult;
class RunPrinter;
struct UpdateCore;

// What every command works on.
struct CommandContext {
  UpdateCore& core;
  QString benchFile;  // watched for simulated device changes; may be empty
};

// The exit codes, as --help and the manual page state them.
enum ExitCode : int {
  kAllProgrammed = 0,    // every chosen device programmed without error and back after restart
  kSomeFailed = 1,       // at least one failed, was not programmed or is missing
  kUsage = 2,            // a wrong command line, or no terminal to confirm on and no --yes
  kAnotherRun = 3,       // another update is running on this computer
  kNoDeviceMatched = 4,  // nothing to update
  // the firmware folder does not match its release list: nothing was programmed
  kReleaseListRefused = 5,
  kInterrupted = 130,  // Ctrl+C or another termination signal ended the run early
};

// Whether an answer to the question before an update confirms it: "y" or "yes", or a yes word
// of the user's language, in any case; an empty answer does not.
bool confirmsUpdate(const QString& answer);
// The exit code of a run of `update` (and of each run of `watch`): kAllProgrammed only when
// every device was programmed without error and is back after its restart, and no serial named
// was missing.
int updateExitCode(const QList<DeviceResult>& devices, bool interrupted, bool serialMissing);

int listDevices(CommandContext& context, RunPrinter& printer);
// `serials` empty means every attached device. Asks on a terminal unless `confirmed`.
int updateDevices(CommandContext& context, RunPrinter& printer, const QStringList& serials,
                  bool confirmed);
// Runs until a termination signal; returns kInterrupted then, kAnotherRun when the run lock
// cannot be used, or kReleaseListRefused when the folder does not match its release list.
int watchDevices(CommandContext& context, RunPrinter& printer);
