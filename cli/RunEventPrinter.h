// What the command line prints, as events with their data: the update engine's (a device's
// heading, its output, a warning, its result, the results) and the commands' own (a table of
// devices, a note, an error, the run's summary). A printer per format implements it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "cli/DeviceTable.h"
#include "history/record/DeviceResult.h"

enum class Verbosity {
  Quiet,    // results and errors only
  Normal,   // and the progress: the libraries' output, a live line on a terminal
  Verbose,  // and the trace of every library call; on a terminal every line of output too
};

// Where a table of devices goes: the results, or the question before a run (always text, on
// standard error).
enum class TableStream { Results, Question };

class RunEventPrinter {
 public:
  virtual ~RunEventPrinter() = default;

  // The engine's events, in the order it reports them.
  virtual void runStarted() {}
  virtual void status(const QString& text) { (void)text; }
  // The device at `position` (0-based) of `count` chosen devices is next.
  virtual void deviceStarted(const DeviceResult& device, int position, int count) = 0;
  virtual void deviceHeading(const QString& line) = 0;
  virtual void programmingCallStarts() {}
  // Decoded output of the programming call; a piece may hold part of a line.
  virtual void output(const QString& text) = 0;
  virtual void warning(const QString& text) = 0;
  virtual void deviceFinished(const DeviceResult& device) = 0;
  // The programming and restarts are over; the results follow.
  virtual void programmingEnded() {}
  virtual void results(const QStringList& lines) = 0;
  virtual void runEnded() {}

  // The commands' own.
  virtual void devices(const QList<ListedDevice>& devices, TableStream stream) = 0;
  // A line for a person (not with --quiet) or an event.
  virtual void note(const QString& text, const char* event) = 0;
  // An error or a warning on standard error, and in JSON also an event.
  virtual void error(const QString& text, const char* event) = 0;
  virtual void summary(const QList<DeviceResult>& devices, const QString& runId, int exitCode) = 0;
};
