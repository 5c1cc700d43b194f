// Keeps the computer awake while devices are written: a logind inhibitor lock ("sleep",
// "shutdown" and "idle", mode "block") held through the file descriptor logind hands out.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <functional>
#include <memory>

class QDBusPendingCallWatcher;

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Asks for the lock and returns at once; when that is impossible the caller goes on without
  // it.
  virtual void acquire(const QString& why) = 0;
  // Gives the lock back, or drops an answer still to come; harmless when none is held.
  virtual void release() = 0;
};

// Asks logind without waiting for it: the run never waits on a service that is slow or does
// not answer; the lock counts from the moment logind's answer arrives.
class LogindInhibitor : public SleepInhibitor {
 public:
  // `bus` gives the connection to ask on; by default the system bus.
  explicit LogindInhibitor(std::function<QDBusConnection()> bus = {});
  ~LogindInhibitor() override;
  LogindInhibitor(const LogindInhibitor&) = delete;
  LogindInhibitor& operator=(const LogindInhibitor&) = delete;

  void acquire(const QString& why) override;
  void release() override;
  bool holds() const { return m_lock.isValid(); }
  // An answer is still awaited.
  bool asking() const { return m_pending != nullptr; }

 private:
  void answered(QDBusPendingCallWatcher* watcher);

  std::function<QDBusConnection()> m_bus;
  QDBusUnixFileDescriptor m_lock;
  std::unique_ptr<QDBusPendingCallWatcher> m_pending;
};
