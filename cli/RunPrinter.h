// The command line's printer: the printer of the chosen format (TextRunPrinter for a person,
// JsonRunPrinter for a script) over the update engine's events and the commands' own.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "cli/RunEventPrinter.h"
#include "devices/DeviceRow.h"
#include "history/record/DeviceResult.h"

class Console;
class UpdateEngine;

class RunPrinter : public QObject {
 public:
  RunPrinter(UpdateEngine& engine, Console& console, bool json,
             Verbosity verbosity = Verbosity::Normal);
  ~RunPrinter() override;

  using Stream = TableStream;
  // The devices below their column titles (in JSON an event per device).
  void printDevices(const QList<ListedDevice>& devices, Stream stream = Stream::Results);
  // A line for a person (not with --quiet) or an event.
  void printNote(const QString& text, const char* event);
  // An error or a warning on standard error, and in JSON also an event.
  void printError(const QString& text, const char* event);
  // Says that the run ends after the device being written; for every termination signal.
  void printStopping();
  void printSummary(const QList<DeviceResult>& devices, const QString& runId, int exitCode);
  // The question before a run, on standard error, as it is (the program's own text, not a
  // device's); the answer is read by the caller.
  void ask(const QString& question);
  bool json() const { return m_json; }

 private:
  Console& m_console;
  const bool m_json;
  std::unique_ptr<RunEventPrinter> m_printer;
};
