// Line assembly and the output callback.
#include "programming/ProgressLog.h"

#include "platform/AnsiText.h"
#include "platform/UiThread.h"
#include "programming/ProgramThread.h"

QString PrintfText;
bool PartialLine = false;
std::atomic<TProgramThread*> CurrentProgramThread{nullptr};

namespace {

LogLines* g_mainWindowLog = nullptr;

void putLine(LogLines& log, QStringView text, bool ended, bool& partialLine) {
  // An open line can only be continued while the log still has a line: the user may have
  // emptied the log in the meantime.
  if (partialLine && log.count() > 0)
    log.extendLastLine(text);
  else
    log.appendLine(text.toString());
  partialLine = !ended;
}

}  // namespace

void appendToLog(LogLines& log, QStringView text, bool& partialLine) {
  qsizetype start = 0;
  for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
    putLine(log, text.sliced(start, lf - start), true, partialLine);
    start = lf + 1;
  }
  if (start < text.size()) putLine(log, text.sliced(start), false, partialLine);
}

void setMainWindowLog(LogLines* log) { g_mainWindowLog = log; }

LogLines* mainWindowLog() { return g_mainWindowLog; }

extern "C" void PrintfCallback(const char* text) {
  if (text == nullptr) return;
  PrintfText = fromAnsi(text);
  TProgramThread* worker = CurrentProgramThread.load();
  if (worker == nullptr) return;
  runOnUiThread([worker] { worker->thread_display_string(); });
}
