// The sleep inhibitor through logind: the lock is held through the file descriptor logind hands
// out. Built into a module of its own with Qt D-Bus (see LazyLogindInhibitor).
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QString>

#include <functional>
#include <memory>

#include "platform/SleepInhibitor.h"

class QDBusPendingCallWatcher;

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
