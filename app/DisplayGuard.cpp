// The toolkit reports a display it cannot open only as a fatal message, after which it aborts;
// the system's X library prints its own reason straight to standard error. Both are held back
// while the application object is created, so that a failure is one line and an exit code.
#include "app/DisplayGuard.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

// The message handler takes no user data: what it needs lives here while the application is
// being created, and only then.
struct HeldBack {
  QString failure;
  std::mutex mutex;
  QStringList formatted;  // the toolkit's messages as they would have been printed
  QStringList texts;      // the same without category, for the failure's reason
  int stderrCopy = STDERR_FILENO;
  FILE* capture = nullptr;  // standard error of the system libraries meanwhile; may be absent
};
HeldBack* g_heldBack = nullptr;

QByteArray readCapture(FILE* capture) {
  QByteArray bytes;
  if (!capture) return bytes;
  std::fflush(capture);
  std::rewind(capture);
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, capture))
    bytes.append(buffer, static_cast<qsizetype>(n));
  return bytes;
}

void writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written <= 0) return;
    data += written;
    left -= written;
  }
}

[[noreturn]] void fail(HeldBack& heldBack) {
  // The system library's own words (bad credentials, no server) say most; else the toolkit's.
  QString reason;
  for (const QByteArray& line : readCapture(heldBack.capture).split('\n')) {
    if (!line.trimmed().isEmpty()) {
      reason = QString::fromLocal8Bit(line.trimmed());
      break;
    }
  }
  if (reason.isEmpty() && !heldBack.texts.isEmpty()) reason = heldBack.texts.constFirst();
  QString line = heldBack.failure;
  if (!reason.isEmpty()) line += QStringLiteral(": ") + reason.simplified();
  writeAll(heldBack.stderrCopy, (line + u'\n').toLocal8Bit());
  // Nothing of the half-created application may run any more: it would abort after all.
  ::_exit(1);
}

void holdBack(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  HeldBack& heldBack = *g_heldBack;
  const std::lock_guard lock(heldBack.mutex);
  if (type == QtFatalMsg) fail(heldBack);
  heldBack.formatted << qFormatLogMessage(type, context, message);
  heldBack.texts << message;
}

}  // namespace

std::unique_ptr<QApplication> createApplicationOrExit(int& argc, char** argv,
                                                      const QString& failure) {
  HeldBack heldBack;
  heldBack.failure = failure;
  std::fflush(stderr);
  const int copy = ::dup(STDERR_FILENO);
  FILE* capture = copy >= 0 ? std::tmpfile() : nullptr;
  if (capture && ::dup2(::fileno(capture), STDERR_FILENO) >= 0) {
    heldBack.stderrCopy = copy;
    heldBack.capture = capture;
  } else {
    // Without a place to hold it, the system's output goes through as it comes.
    if (capture) std::fclose(capture);
    if (copy >= 0) ::close(copy);
  }

  g_heldBack = &heldBack;
  const QtMessageHandler previous = qInstallMessageHandler(holdBack);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  g_heldBack = nullptr;

  if (heldBack.capture) {
    std::fflush(stderr);
    const QByteArray systemOutput = readCapture(heldBack.capture);
    ::dup2(heldBack.stderrCopy, STDERR_FILENO);
    ::close(heldBack.stderrCopy);
    std::fclose(heldBack.capture);
    writeAll(STDERR_FILENO, systemOutput);
  }
  for (const QString& message : std::as_const(heldBack.formatted))
    writeAll(STDERR_FILENO, (message + u'\n').toLocal8Bit());
  return application;
}
