// What a programming run did to one selected device, and what the device reported afterwards;
// the stable codes the history stores for it, and their words for people.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

enum class DeviceOutcome {
  Pending,              // the run has not reached it yet
  Programming,          // its programming call is under way
  Updated,              // programmed; the library reported success
  ProgrammingFailed,    // the library's programming call returned `libraryCode`
  NoPackage,            // no package in this folder fits the device
  EarlierDeviceFailed,  // not programmed: an earlier device failed
  EndedByError,         // not programmed: an error ended the run
  Stopped,              // not programmed: the run was asked to stop (a signal, Ctrl+C)
  Interrupted,          // the process ended while the device was programmed
  NotReached,           // the process ended before the run reached the device
  NotAttached,          // not programmed: another device, or none, was at its index by then
};

// How the device answered after the restart and the rebuild of the device list.
enum class AfterRestart {
  NotChecked,
  Found,    // listed again; firmwareAfter holds its version
  Missing,  // not listed again
};

struct DeviceResult {
  QString name;
  QString serial;
  QString driverName;
  int32_t deviceIndex = 0;
  int32_t channel = 0;  // tells the device's row apart during the run
  QString firmwareBefore;
  QString tag;  // firmware directory tag; empty when the device was never resolved
  DeviceOutcome outcome = DeviceOutcome::Pending;
  int32_t libraryCode = 0;  // meaningful once the programming call has returned
  AfterRestart afterRestart = AfterRestart::NotChecked;
  QString firmwareAfter;
  // SHA-256 (lower-case hex) of the package INI file its library was given, and of the folder's
  // release list when it had one; empty when none.
  QString packageDigest;
  QString releaseListDigest;

  // The programming call returned 0: what "Success!" counts.
  bool programmed() const { return outcome == DeviceOutcome::Updated; }
  // Programmed, found again after the restart, and reporting another version than before.
  bool changedVersion() const {
    return programmed() && afterRestart == AfterRestart::Found && firmwareAfter != firmwareBefore;
  }
  bool missingAfterRestart() const { return afterRestart == AfterRestart::Missing; }
  // Something about this device needs a person's attention: it was not programmed, its run
  // never ended, or it did not come back after its restart.
  bool needsAttention() const;
  // Whether the library's programming call returned, so that `libraryCode` is its result.
  bool programmingReturned() const {
    return outcome == DeviceOutcome::Updated || outcome == DeviceOutcome::ProgrammingFailed;
  }

  // The stable code the history stores, e.g. "updated" or "programming-failed".
  QString outcomeKey() const;
  // What happened, in the words of the results block, e.g. "updated" or
  // "programming failed (code 3)".
  QString outcomeText() const;
  bool operator==(const DeviceResult&) const = default;
};

// The words for a stored outcome code, as the results block and the history window show them;
// `libraryCode` and `firmwareAfter` are the row's (null when unknown). A code this program does
// not know is shown as it is.
QString outcomeWords(const QString& key, const QVariant& libraryCode, const QString& firmwareAfter);
