// The progress log: the flashing libraries' output callback, and the assembly of the pieces it
// receives into the lines of the main window's log.
#pragma once

#include <QString>
#include <QStringView>

#include <atomic>

class TProgramThread;

// The log as a list of lines; the main window's log and the tests' plain list implement it.
class LogLines {
 public:
  virtual ~LogLines() = default;
  virtual int count() const = 0;
  virtual QString lastLine() const = 0;
  // Adds text to the end of the last line, at a cost in proportion to the text.
  virtual void extendLastLine(QStringView text) = 0;
  virtual void appendLine(const QString& line) = 0;
  // Puts everything appended so far on screen without delay; for a log that shows text a little
  // after it was appended.
  virtual void flush() {}
};

// Appends one piece of output: it may close the line that an earlier piece left open, add whole
// lines and leave a new open line at its end. Only a line feed ends a line; a carriage return is
// an ordinary character. `partialLine` tells whether the log's last line is still open.
void appendToLog(LogLines& log, QStringView text, bool& partialLine);

// The main window's log, which output of the current worker goes to; null when there is none.
// Set and read on the UI thread only.
void setMainWindowLog(LogLines* log);
LogLines* mainWindowLog();

// The latest piece of output received by PrintfCallback.
extern QString PrintfText;
// Whether the log's last line is still open; cleared at the start of every run.
extern bool PartialLine;
// The worker whose programming call is in progress: only its output is shown.
extern std::atomic<TProgramThread*> CurrentProgramThread;

// Registered with both flashing libraries; called on whichever thread is inside the library.
// A null text is ignored. Output of the current worker is handed to the UI thread, and the
// caller stays blocked until it has been appended to the log.
extern "C" void PrintfCallback(const char* text);
