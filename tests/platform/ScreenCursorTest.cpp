// The application cursor: the hourglass only where a window can show it, and always undone.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "platform/ScreenCursor.h"

namespace {

Qt::CursorShape overrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor == nullptr ? Qt::ArrowCursor : cursor->shape();
}

}  // namespace

TEST(ApplicationCursor, ShowsTheHourglassOnlyOnceAWindowIsOnScreenAndRestoresTheDefault) {
  ApplicationCursor cursor;
  cursor.showHourglass();  // no window yet: nothing to show it on
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  cursor.showDefault();

  QWindow window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  cursor.showHourglass();
  EXPECT_EQ(overrideShape(), Qt::WaitCursor);
  cursor.showDefault();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
