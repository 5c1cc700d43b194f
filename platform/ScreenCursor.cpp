// The screen cursor as Qt's application override cursor.
#include "platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

void ApplicationCursor::showHourglass() {
  if (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ApplicationCursor::showDefault() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}
