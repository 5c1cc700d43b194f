// Blocking cross-thread calls through Qt's own blocking queued call.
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
  // Qt releases the blocked caller when it destroys the queued call, whether it ran or not.
  QMetaObject::invokeMethod(QCoreApplication::instance(), call,
                            isUiThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

void wakeUiThread() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread())) dispatcher->wakeUp();
}
