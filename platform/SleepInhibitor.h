// Keeps the computer awake while devices are written: a logind inhibitor lock ("sleep",
// "shutdown" and "idle", mode "block").
#pragma once

#include <QString>

#include <memory>

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Asks for the lock and returns at once; when that is impossible the caller goes on without
  // it.
  virtual void acquire(const QString& why) = 0;
  // Gives the lock back, or drops an answer still to come; harmless when none is held.
  virtual void release() = 0;
};

// logind's inhibitor (platform/logind, through Qt D-Bus) from its module, loaded at the first
// acquire(): a program that never runs an update does not load Qt D-Bus for it. Without the
// module the caller goes on without the lock, after one warning.
class LazyLogindInhibitor : public SleepInhibitor {
 public:
  void acquire(const QString& why) override;
  void release() override;

 private:
  std::unique_ptr<SleepInhibitor> m_logind;
  bool m_loaded = false;
};

// The module's entry: a new logind inhibitor on the system bus.
extern "C" {
using NewLogindInhibitor = SleepInhibitor* (*)();
}
inline constexpr char kNewLogindInhibitor[] = "zorvaflash_new_logind_inhibitor";
