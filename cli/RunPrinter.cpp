// The engine's signals to the printer of the chosen format.
#include "cli/RunPrinter.h"

#include "cli/Console.h"
#include "cli/JsonRunPrinter.h"
#include "cli/TextRunPrinter.h"
#include "cli/UpdateCommand.h"
#include "programming/UpdateEngine.h"

// Picks one printer, JSON or text, and sends it both the engine's signals and the messages given
// to the print methods, so that neither source depends on the format. Only the question bypasses
// it and goes straight to the console. The engine is the QObject parent and deletes the children
// it still has, so a RunPrinter on the stack must be destroyed before the engine.
RunPrinter::RunPrinter(UpdateEngine& engine, Console& console, bool json, Verbosity verbosity)
    : QObject(&engine), m_console(console), m_json(json) {
  if (json)
    m_printer = std::make_unique<JsonRunPrinter>(console, verbosity);
  else
    m_printer = std::make_unique<TextRunPrinter>(console, verbosity);
  // The lambdas can hold this raw pointer because m_printer is never replaced and the connections
  // end with `this`, their context object.
  RunEventPrinter* printer = m_printer.get();
  // The end of a run also closes the live line of a device that never got its deviceFinished.
  connect(&engine, &UpdateEngine::runningChanged, this, [printer](bool running) {
    if (running)
      printer->runStarted();
    else
      printer->programmingEnded();
  });
  connect(&engine, &UpdateEngine::statusChanged, this,
          [printer](const QString& text) { printer->status(text); });
  // `position` counts from zero: the text printer adds one, so 0 of 3 is shown as 1/3.
  connect(&engine, &UpdateEngine::deviceStarted, this,
          [printer](const DeviceResult& device, int position, int count) {
            printer->deviceStarted(device, position, count);
          });
  connect(&engine, &UpdateEngine::deviceHeading, this,
          [printer](const QString& line) { printer->deviceHeading(line); });
  connect(&engine, &UpdateEngine::workerStarting, this,
          [printer] { printer->programmingCallStarts(); });
  // A piece may end mid-line; the text printer joins pieces into lines.
  connect(&engine, &UpdateEngine::output, this,
          [printer](const QString& text) { printer->output(text); });
  connect(&engine, &UpdateEngine::warning, this,
          [printer](const QString& text) { printer->warning(text); });
  connect(&engine, &UpdateEngine::deviceFinished, this,
          [printer](const DeviceResult& device) { printer->deviceFinished(device); });
  connect(&engine, &UpdateEngine::resultsReported, this,
          [printer](const QStringList& lines) { printer->results(lines); });
  connect(&engine, &UpdateEngine::runFinished, this, [printer] { printer->runEnded(); });
}

RunPrinter::~RunPrinter() = default;

void RunPrinter::printDevices(const QList<ListedDevice>& devices, Stream stream) {
  m_printer->devices(devices, stream);
}

void RunPrinter::printNote(const QString& text, const char* event) { m_printer->note(text, event); }

// Unlike a note, an error is printed in text even with --quiet.
void RunPrinter::printError(const QString& text, const char* event) {
  m_printer->error(text, event);
}

void RunPrinter::printStopping() {
  printError(UpdateCommand::tr(
                 "Stopping: the device being written is finished first, no further device is "
                 "programmed, and every chosen device is restarted."),
             "stopping");
}

// Text output ignores this, as results() has already reported the outcome.
void RunPrinter::printSummary(const QList<DeviceResult>& devices, const QString& runId,
                              int exitCode) {
  m_printer->summary(devices, runId, exitCode);
}

// The question is the program's own text, with its line breaks: only the devices' texts in the
// table come from elsewhere.
void RunPrinter::ask(const QString& question) { m_console.ask(question); }
