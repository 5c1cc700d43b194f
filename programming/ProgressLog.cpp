// Line assembly and the output callback.
#include "programming/ProgressLog.h"

#include <QCoreApplication>

#include <atomic>

#include "platform/UiThread.h"

namespace {

std::atomic<OutputReceiver*> g_receiver{nullptr};

}  // namespace

void LogLines::putOutputLine(QStringView text, bool ended) {
  // An open line can only be continued while the log still has a line: the user may have
  // emptied the log in the meantime.
  if (m_outputLineOpen && count() > 0)
    extendLastLine(text);
  else
    appendLine(text.toString());
  m_outputLineOpen = !ended;
}

void LogLines::appendOutput(QStringView text) {
  qsizetype start = 0;
  for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', start)) {
    putOutputLine(text.sliced(start, lf - start), true);
    start = lf + 1;
  }
  if (start < text.size()) putOutputLine(text.sliced(start), false);
}

void LogLines::appendOwnLine(const QString& line) {
  appendLine(line);
  m_outputLineOpen = false;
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
