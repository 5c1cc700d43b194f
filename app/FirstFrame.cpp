// Waiting for a window's first paint, and doing the work after it.
#include "app/FirstFrame.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace {

class FirstFrameWatch : public QObject {
 public:
  FirstFrameWatch(QWidget& window, std::function<void()> work)
      : QObject(&window), m_window(window), m_work(std::move(work)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Paint) {
      m_window.removeEventFilter(this);
      // Queued: the paint under way is flushed to the screen first.
      QMetaObject::invokeMethod(
          this,
          [this] {
            m_work();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget& m_window;
  std::function<void()> m_work;
};

}  // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) {
  new FirstFrameWatch(window, std::move(work));
}
