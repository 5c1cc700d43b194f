// Entry point of every test suite: a QApplication (offscreen unless a display is asked for), or
// a QCoreApplication for suites without widgets, so that timer and cross-thread tests run as
// they do in the program, with state and runtime folders of its own.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef ZORVAFLASH_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  // The seed of a shuffled order comes from the environment, so that a run can vary it and a
  // failure can be replayed; --gtest_random_seed on the command line still wins.
  const QByteArray seed = qgetenv("ZORVAFLASH_TEST_SEED");
  bool seedIsNumber = false;
  const int seedValue = seed.toInt(&seedIsNumber);
  GTEST_FLAG_SET(random_seed, seedIsNumber ? seedValue : 1);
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
#ifdef ZORVAFLASH_TEST_WIDGETS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZORVAFLASH_OFFSCREEN_CONFIG);
#endif
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
