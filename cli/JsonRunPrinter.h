// The command line's output for a script: one JSON object per line on standard output; errors
// and warnings are also said on standard error.
#pragma once

#include <QJsonObject>

#include "cli/RunEventPrinter.h"

class Console;

class JsonRunPrinter : public RunEventPrinter {
 public:
  JsonRunPrinter(Console& console, Verbosity verbosity)
      : m_console(console), m_verbosity(verbosity) {}

  void runStarted() override { m_inRun = true; }
  void status(const QString& text) override;
  void deviceStarted(const DeviceResult& device, int position, int count) override;
  void deviceHeading(const QString&) override {}
  void output(const QString& text) override;
  void warning(const QString& text) override { error(text, "warning"); }
  void deviceFinished(const DeviceResult& device) override;
  // The summary event holds the results.
  void results(const QStringList&) override {}
  void runEnded() override { m_inRun = false; }

  void devices(const QList<ListedDevice>& devices, TableStream stream) override;
  void note(const QString& text, const char* event) override;
  void error(const QString& text, const char* event) override;
  void summary(const QList<DeviceResult>& devices, const QString& runId, int exitCode) override;

  // The version of the events' fields; a field removed or changed in meaning raises it.
  static constexpr int kSchema = 1;

 private:
  // The event as a line, with the schema and the time.
  static QString line(QJsonObject event);
  void write(const QJsonObject& event);

  Console& m_console;
  Verbosity m_verbosity;
  // Only the run's own status: a run refused before it began is said once, by the command.
  bool m_inRun = false;
};
