// The progress log: the flashing libraries' output callback, where its output goes, and the
// assembly of pieces of output into the lines of a log.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// A log as a list of lines; the wizard's log and the tests' plain list implement it. It knows
// whether library output left its last line open.
class LogLines {
 public:
  virtual ~LogLines() = default;
  virtual int count() const = 0;
  virtual QString lastLine() const = 0;
  // Adds text to the end of the last line, at a cost in proportion to the text.
  virtual void extendLastLine(QStringView text) = 0;
  virtual void appendLine(const QString& line) = 0;

  // Appends one piece of library output: it may close the line that an earlier piece left
  // open, add whole lines and leave a new open line at its end. Only a line feed ends a line; a
  // carriage return is an ordinary character.
  void appendOutput(QStringView text);
  // A line of the program's own: output after it starts a new line.
  void appendOwnLine(const QString& line);
  // Output after this starts a new line, whatever earlier output left open.
  void closeOutputLine() { m_outputLineOpen = false; }
  bool outputLineOpen() const { return m_outputLineOpen; }

 private:
  void putOutputLine(QStringView text, bool ended);

  bool m_outputLineOpen = false;
};

// Takes the output of the programming call in progress, on the UI thread.
class OutputReceiver {
 public:
  virtual ~OutputReceiver() = default;
  // One piece as the library printed it; the caller stays blocked until this returns.
  virtual void thread_display_string(const QByteArray& piece) = 0;
};

// The callback has no user-data pointer, so where output goes is the one process-wide value of
// the program: the receiver of the programming call in progress, set by the engine on the UI
// thread around each call and null otherwise.
void setOutputReceiver(OutputReceiver* receiver);

// Registered with both flashing libraries; called on whichever thread is inside the library.
// Output printed while a programming call is in progress, by a thread other than the UI thread,
// is handed to the UI thread, and the caller stays blocked until the receiver has taken it. A
// null text, and output printed at any other time (package matching and restart run on the UI
// thread; a library thread may print after the call has returned), is dropped.
extern "C" void PrintfCallback(const char* text);
