// Bench-only, loaded into a program with LD_PRELOAD: when the program's first window has put its
// first frame on screen, prints the time since ZORVAFLASH_START_NS and ends the process.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>
#include <cstdio>
#include <ctime>

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class FirstFrame : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_painted && event->type() == QEvent::Paint && widget != nullptr && widget->isWindow()) {
      m_painted = true;
      // Queued: it runs once the paint that is under way has been flushed to the screen.
      QMetaObject::invokeMethod(this, &FirstFrame::report, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void report() {
    const long long start = qEnvironmentVariable("ZORVAFLASH_START_NS").toLongLong();
    std::printf("first-frame-ns %lld\n", monotonicNs() - start);
    std::fflush(stdout);
    _exit(0);
  }

  bool m_painted = false;
};

void installProbe() { QCoreApplication::instance()->installEventFilter(new FirstFrame); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
