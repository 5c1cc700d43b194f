// Blocking cross-thread calls through Qt's queued invocation on the application object.
#include "platform/UiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool isUiThread() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void runOnUiThread(const std::function<void()>& call) {
  if (isUiThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::BlockingQueuedConnection);
}

void wakeUiThread() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread())) dispatcher->wakeUp();
}
