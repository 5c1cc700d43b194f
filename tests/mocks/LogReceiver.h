// Takes the output of the programming call in progress into a log while it lives, as the engine
// and the update page do, for tests that run a worker without the engine.
#pragma once

#include <QString>

#include "programming/ProgressLog.h"

class LogReceiver : public OutputReceiver {
 public:
  explicit LogReceiver(LogLines& log) : m_log(log) {
    m_log.closeOutputLine();
    setOutputReceiver(this);
  }
  ~LogReceiver() override { setOutputReceiver(nullptr); }
  LogReceiver(const LogReceiver&) = delete;
  LogReceiver& operator=(const LogReceiver&) = delete;

  void thread_display_string(const QByteArray& piece) override {
    m_log.appendOutput(QString::fromUtf8(piece));
  }

 private:
  LogLines& m_log;
};
