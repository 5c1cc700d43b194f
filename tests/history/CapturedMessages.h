// The messages logged while a CapturedMessages lives, those its filter picks, for a test to read.
#pragma once

#include <QLatin1StringView>
#include <QStringList>
#include <QtGlobal>

class CapturedMessages {
 public:
  using Filter = bool (*)(QtMsgType type, const QMessageLogContext& context);
  explicit CapturedMessages(Filter wanted) {
    s_wanted = wanted;
    s_lines = &lines;
    m_previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (s_wanted(type, context)) *s_lines << text;
        });
  }
  ~CapturedMessages() {
    qInstallMessageHandler(m_previous);
    s_lines = nullptr;
  }
  QStringList lines;

 private:
  static inline Filter s_wanted = nullptr;
  static inline QStringList* s_lines = nullptr;
  QtMessageHandler m_previous = nullptr;
};

inline bool fromTheHistory(const QMessageLogContext& context) {
  return QLatin1StringView(context.category) == u"zorvaflash.history";
}
// The warnings the history says.
inline bool historyWarnings(QtMsgType type, const QMessageLogContext& context) {
  return type == QtWarningMsg && fromTheHistory(context);
}
// What Qt and its drivers write on their own: nothing of it may reach the user.
inline bool driverMessages(QtMsgType, const QMessageLogContext& context) {
  return !fromTheHistory(context);
}
