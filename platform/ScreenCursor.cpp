// The screen cursor as Qt's application override cursor.
#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

void ApplicationCursor::showHourglass() {
  // Before any window is on screen the hourglass could not be seen, and loading its image from
  // the cursor theme would only delay the first frame (the device list is built before then).
  const QWindowList windows = QGuiApplication::topLevelWindows();
  if (std::none_of(windows.cbegin(), windows.cend(),
                   [](const QWindow* window) { return window->isExposed(); }))
    return;
  if (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ApplicationCursor::showDefault() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}
