// Entry point of every test suite: a QApplication (offscreen unless a display is asked for)
// so that widget, timer and cross-thread tests run as they do in the program, with state and
// runtime folders of its own.
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // Listing the tests, as ctest does before it runs them, needs no application.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Nothing a test runs may write to the user's state or runtime folders (history, run lock).
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  QDir(home.path()).mkdir(QStringLiteral("state"));
  QDir(home.path()).mkdir(QStringLiteral("runtime"));
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
