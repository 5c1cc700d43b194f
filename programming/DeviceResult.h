// What a programming run did to one selected device, and what the device reported afterwards.
#pragma once

#include <QString>

#include <cstdint>

enum class DeviceOutcome {
  Updated,              // programmed; the library reported success
  ProgrammingFailed,    // the library's programming call returned `libraryCode`
  NoPackage,            // no package in this folder fits the device
  EarlierDeviceFailed,  // not programmed: an earlier device failed
  EndedByError,         // not programmed: an error ended the run
  SelectedLate,         // not programmed: selected after the run had passed its row
  Stopped,              // not programmed: the run was asked to stop (a signal, Ctrl+C)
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
  DeviceOutcome outcome = DeviceOutcome::EndedByError;
  int32_t libraryCode = 0;
  AfterRestart afterRestart = AfterRestart::NotChecked;
  QString firmwareAfter;

  // Programmed without error and now reporting a new version.
  bool verifiedUpdate() const {
    return outcome == DeviceOutcome::Updated && afterRestart == AfterRestart::Found &&
           firmwareAfter != firmwareBefore;
  }
  // What happened, in the words of the results block, e.g. "updated" or
  // "programming failed (code 3)".
  QString outcomeText() const;
  // A stable key for the history: "updated", "programming-failed", ...
  QString outcomeKey() const;
  bool operator==(const DeviceResult&) const = default;
};
