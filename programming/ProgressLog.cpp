// Line assembly and the output callback.
#include "programming/ProgressLog.h"

#include <QCoreApplication>

#include <atomic>

#include "platform/UiThread.h"

namespace {

std::atomic<OutputReceiver*> g_receiver{nullptr};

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

void setOutputReceiver(OutputReceiver* receiver) { g_receiver.store(receiver); }

extern "C" void PrintfCallback(const char* text) {
  if (text == nullptr || g_receiver.load() == nullptr) return;
  if (QCoreApplication::instance() == nullptr || isUiThread()) return;
  const QByteArray piece(text);
  // The receiver is looked up again on the UI thread, where it is set and cleared: a piece that
  // arrives after the call it belongs to has ended finds none and is dropped.
  runOnUiThread([piece] {
    if (OutputReceiver* receiver = g_receiver.load()) receiver->thread_display_string(piece);
  });
}
