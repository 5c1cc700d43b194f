// Keeps the computer awake while devices are written: a logind inhibitor lock ("sleep",
// "shutdown" and "idle", mode "block") held through the file descriptor logind hands out.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <functional>

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Takes the lock; when that is impossible the caller goes on without it.
  virtual void acquire(const QString& why) = 0;
  // Gives the lock back; harmless when none is held.
  virtual void release() = 0;
};

class LogindInhibitor : public SleepInhibitor {
 public:
  // `bus` gives the connection to ask on; by default the system bus.
  explicit LogindInhibitor(std::function<QDBusConnection()> bus = {});
  ~LogindInhibitor() override { release(); }

  void acquire(const QString& why) override;
  void release() override;
  bool holds() const { return m_lock.isValid(); }

 private:
  std::function<QDBusConnection()> m_bus;
  QDBusUnixFileDescriptor m_lock;
};
