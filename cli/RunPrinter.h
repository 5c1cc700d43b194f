// Prints what the update engine reports: as text for a person, or as one JSON object per line
// for a script. Results go to standard output, errors, warnings and questions to standard error;
// on a terminal the device being written has a live progress line.
#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "cli/TerminalText.h"
#include "devices/DeviceRow.h"
#include "history/record/DeviceResult.h"

class Console;
class UpdateEngine;

enum class Verbosity {
  Quiet,    // results and errors only
  Normal,   // and the progress: the libraries' output, a live line on a terminal
  Verbose,  // and the trace of every library call; on a terminal every line of output too
};

class RunPrinter : public QObject {
 public:
  RunPrinter(UpdateEngine& engine, Console& console, bool json,
             Verbosity verbosity = Verbosity::Normal);

  // Where a table of devices goes: the results, or the question before a run (always text).
  enum class Stream { Results, Question };
  // The column titles above printDevice's lines; nothing in JSON.
  void printDeviceHeading(Stream stream = Stream::Results);
  // A device of the list, with the folder of its package ("" when none fits).
  void printDevice(const DeviceRow& row, const QString& package, Stream stream = Stream::Results);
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

  static QJsonObject resultObject(const DeviceResult& device);
  // The version of the JSON events' fields; a field removed or changed in meaning raises it.
  static constexpr int kSchema = 1;

 private:
  void onDeviceStarted(const DeviceResult& device, int position, int count);
  void onOutput(const QString& text);
  void onOwnLine(const QString& line);
  void onDeviceFinished(const DeviceResult& device);
  void showProgress();
  void write(QJsonObject event);
  bool showsProgress() const { return !m_json && m_verbosity != Verbosity::Quiet; }

  Console& m_console;
  bool m_json;
  Verbosity m_verbosity;

  // The run in progress, for telling the engine's own lines apart: the device's heading comes
  // between deviceStarted and workerStarting, the results between runningChanged(false) and
  // runFinished; anything else is a warning or an error.
  bool m_inRun = false;
  bool m_headingNext = false;
  bool m_resultsPhase = false;

  // The device being written, for its progress line.
  LineAssembler m_libraryLines;
  QString m_lastLibraryLine;
  QString m_device;
  int m_position = 0;
  int m_count = 0;
  QElapsedTimer m_deviceTime;
  QTimer m_tick;
};
