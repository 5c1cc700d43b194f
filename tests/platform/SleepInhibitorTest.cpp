// The sleep inhibitor against a stand-in logind on a private message bus that the test starts:
// the lock is asked for as logind expects without waiting for the answer, held from the answer
// on and given back; an answer after the release is dropped; without a bus or without logind
// the caller goes on with one warning.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <unistd.h>

#include <mutex>

#include "mocks/WaitFor.h"
#include "platform/logind/LogindInhibitor.h"

namespace {

// Answers Inhibit with the write end of a pipe and keeps the read end: the lock is released
// when every copy of the write end is closed, which the read end sees as a hang-up. Told to
// hold its answers, it answers only when answer() is called, if ever.
class FakeLogind : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

 public:
  bool holdAnswers = false;
  ~FakeLogind() override {
    if (m_readEnd >= 0) ::close(m_readEnd);
  }
  QStringList arguments() const {
    std::lock_guard lock(m_mutex);
    return m_arguments;
  }
  bool asked() const {
    std::lock_guard lock(m_mutex);
    return !m_arguments.isEmpty();
  }
  // Sends the answer held back.
  void answer() {
    std::lock_guard lock(m_mutex);
    m_connection.send(m_call.createReply(QVariant::fromValue(handOut())));
  }
  // Whether an inhibitor handed out is still held by someone.
  bool held() const {
    std::lock_guard lock(m_mutex);
    pollfd fd{m_readEnd, POLLIN, 0};
    return m_readEnd >= 0 && ::poll(&fd, 1, 0) == 0;
  }

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    std::lock_guard lock(m_mutex);
    m_arguments = {what, who, why, mode};
    if (holdAnswers) {
      setDelayedReply(true);
      m_call = message();
      m_connection = connection();
      return {};
    }
    return handOut();
  }

 private:
  QDBusUnixFileDescriptor handOut() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    m_readEnd = fds[0];
    QDBusUnixFileDescriptor writeEnd(fds[1]);  // takes a copy
    ::close(fds[1]);
    return writeEnd;
  }

  QDBusMessage m_call;
  QDBusConnection m_connection{QString()};
  mutable std::mutex m_mutex;
  QStringList m_arguments;
  int m_readEnd = -1;
};

bool waitUntilReleased(const FakeLogind& logind) {
  for (int i = 0; i < 500 && logind.held(); ++i) QThread::msleep(10);
  return !logind.held();
}

// A message bus of the test's own, and optionally logind on it, served on a thread of its own
// so that the calls of the code under test, which block, are answered.
class PrivateBus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><listen>unix:path=" +
        QFile::encodeName(m_dir.filePath(QStringLiteral("bus"))) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    ASSERT_TRUE(m_daemon.waitForStarted()) << "dbus-daemon is missing";
    ASSERT_TRUE(m_daemon.waitForReadyRead(10000));
    address = QString::fromUtf8(m_daemon.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty());
  }

  void serveLogind() {
    m_serviceThread.start();
    logind.moveToThread(&m_serviceThread);
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("service"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
  }

  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    if (m_serviceThread.isRunning()) {
      // Only the thread an object lives in can hand it on.
      QThread* testThread = QThread::currentThread();
      QMetaObject::invokeMethod(
          &logind, [this, testThread] { logind.moveToThread(testThread); },
          Qt::BlockingQueuedConnection);
      m_serviceThread.quit();
      m_serviceThread.wait();
    }
    m_daemon.kill();
    m_daemon.waitForFinished();
  }

  LogindInhibitor clientOn(const QString& busAddress) {
    return LogindInhibitor([busAddress] {
      return QDBusConnection::connectToBus(busAddress, QStringLiteral("client"));
    });
  }

  QString absentBus() const {
    return QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("absent"));
  }

  QString address;
  FakeLogind logind;

 private:
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QThread m_serviceThread;
};

// Counts the warnings of our desktop category while it lives.
class WarningCounter {
 public:
  WarningCounter() { s_count = 0, m_previous = qInstallMessageHandler(&count); }
  ~WarningCounter() { qInstallMessageHandler(m_previous); }
  int warnings() const { return s_count; }

 private:
  static void count(QtMsgType type, const QMessageLogContext& context, const QString&) {
    if (type == QtWarningMsg && qstrcmp(context.category, "zorvaflash.desktop") == 0) ++s_count;
  }
  static inline int s_count = 0;
  QtMessageHandler m_previous;
};

// The program's inhibitor loads logind's from its module at the first run, and that one finds
// the system bus through the variable, as on a real system.
TEST_F(PrivateBus, TheProgramsInhibitorHoldsTheSystemBusLockUntilReleased) {
  serveLogind();
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
  LazyLogindInhibitor inhibitor;

  inhibitor.acquire(QStringLiteral("Writing firmware"));

  ASSERT_TRUE(waitFor([&] { return logind.held(); }));
  EXPECT_EQ(
      logind.arguments(),
      (QStringList{QStringLiteral("sleep:shutdown:idle"), QStringLiteral("Vandrel Firmware update"),
                   QStringLiteral("Writing firmware"), QStringLiteral("block")}));
  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_TRUE(maps.readAll().contains("/libzorvaflash_logind.so"));
  inhibitor.release();
  EXPECT_TRUE(waitUntilReleased(logind));
}

TEST_F(PrivateBus, DestroyingTheInhibitorReleasesTheLock) {
  serveLogind();
  {
    LogindInhibitor inhibitor = clientOn(address);
    inhibitor.acquire(QStringLiteral("Writing firmware"));
    ASSERT_TRUE(waitFor([&] { return inhibitor.holds(); }));
    ASSERT_TRUE(logind.held());
  }
  EXPECT_TRUE(waitUntilReleased(logind));
}

// The run does not wait for logind: acquire() is back while logind still holds its answer,
// and the lock counts from the answer on.
TEST_F(PrivateBus, AcquireReturnsBeforeLogindAnswers) {
  logind.holdAnswers = true;
  serveLogind();
  LogindInhibitor inhibitor = clientOn(address);

  inhibitor.acquire(QStringLiteral("Writing firmware"));

  ASSERT_TRUE(waitFor([&] { return logind.asked(); }));
  EXPECT_TRUE(inhibitor.asking());
  EXPECT_FALSE(inhibitor.holds());
  logind.answer();
  ASSERT_TRUE(waitFor([&] { return inhibitor.holds(); }));
  EXPECT_FALSE(inhibitor.asking());
  EXPECT_TRUE(logind.held());
}

// A run that ended before logind answered does not keep the computer awake afterwards.
TEST_F(PrivateBus, AnAnswerAfterTheReleaseIsDropped) {
  logind.holdAnswers = true;
  serveLogind();
  LogindInhibitor inhibitor = clientOn(address);
  inhibitor.acquire(QStringLiteral("Writing firmware"));
  ASSERT_TRUE(waitFor([&] { return logind.asked(); }));

  inhibitor.release();
  logind.answer();

  EXPECT_TRUE(waitUntilReleased(logind));
  QCoreApplication::processEvents();
  EXPECT_FALSE(inhibitor.holds());
  EXPECT_FALSE(inhibitor.asking());
}

TEST_F(PrivateBus, WithoutLogindTheCallerGoesOnWithOneWarning) {
  WarningCounter counter;
  LogindInhibitor inhibitor = clientOn(address);
  inhibitor.acquire(QStringLiteral("Writing firmware"));
  ASSERT_TRUE(waitFor([&] { return !inhibitor.asking(); }));
  EXPECT_FALSE(inhibitor.holds());
  EXPECT_EQ(counter.warnings(), 1);
  inhibitor.release();
}

TEST_F(PrivateBus, WithoutABusTheCallerGoesOnWithOneWarning) {
  WarningCounter counter;
  LogindInhibitor inhibitor = clientOn(absentBus());
  inhibitor.acquire(QStringLiteral("Writing firmware"));
  EXPECT_FALSE(inhibitor.holds());
  EXPECT_FALSE(inhibitor.asking());
  EXPECT_EQ(counter.warnings(), 1);
}

}  // namespace

#include "SleepInhibitorTest.moc"
