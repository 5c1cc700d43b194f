// The command line's output for a person: results on standard output, errors and warnings on
// standard error, and on a terminal a live progress line for the device being written.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "cli/RunEventPrinter.h"
#include "cli/TerminalText.h"

class Console;

class TextRunPrinter : public QObject, public RunEventPrinter {
 public:
  TextRunPrinter(Console& console, Verbosity verbosity, QObject* parent = nullptr);

  void deviceStarted(const DeviceResult& device, int position, int count) override;
  void deviceHeading(const QString& line) override;
  void programmingCallStarts() override;
  void output(const QString& text) override;
  void warning(const QString& text) override;
  void deviceFinished(const DeviceResult& device) override;
  void programmingEnded() override;
  void results(const QStringList& lines) override;

  void devices(const QList<ListedDevice>& devices, TableStream stream) override;
  void note(const QString& text, const char* event) override;
  void error(const QString& text, const char* event) override;
  // The results block has said it all.
  void summary(const QList<DeviceResult>&, const QString&, int) override {}

 private:
  void showProgress();
  bool showsProgress() const { return m_verbosity != Verbosity::Quiet; }
  // Each line of the library's output, not only the live line.
  bool showsEveryLine() const;

  Console& m_console;
  Verbosity m_verbosity;

  // The device being written, for its progress line.
  LineAssembler m_libraryLines;
  QString m_lastLibraryLine;
  QString m_device;
  int m_position = 0;
  int m_count = 0;
  QElapsedTimer m_deviceTime;
  QTimer m_tick;
};
