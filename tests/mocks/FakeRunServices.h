// Recording fakes of what a run holds and writes: the run lock, the sleep inhibitor and the
// update history.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include "history/UpdateHistory.h"
#include "platform/RunLock.h"
#include "platform/SleepInhibitor.h"
#include "programming/RunServices.h"

class FakeRunLock : public RunLock {
 public:
  RunLockResult tryLock() override {
    events << (heldElsewhere ? QStringLiteral("lock refused") : QStringLiteral("locked"));
    held = !heldElsewhere;
    return {heldElsewhere ? RunLockResult::HeldByAnotherRun : RunLockResult::Taken, {}};
  }
  void unlock() override {
    if (held) events << QStringLiteral("unlocked");
    held = false;
  }
  bool heldElsewhere = false;
  bool held = false;
  QStringList events;
};

class FakeSleepInhibitor : public SleepInhibitor {
 public:
  void acquire(const QString&) override { held = true, ++acquired; }
  void release() override { held = false; }
  bool held = false;
  int acquired = 0;
};

// Keeps what it is told in lists; answers markInterruptedRuns() at once.
class FakeUpdateHistory : public UpdateHistory {
 public:
  QString beginRun(const QDateTime&, const QString& folder,
                   const QList<DeviceResult>& devices) override {
    folders << folder;
    begun << devices;
    return unrecorded;
  }
  QString runId() const override {
    return begun.isEmpty() ? QString() : QStringLiteral("run-%1").arg(begun.size());
  }
  bool recordRequired() const override { return required; }
  void updateDevice(int position, const DeviceResult& device) override {
    updates << std::pair{position, device};
  }
  void endRun(const QList<DeviceResult>& devices) override {
    runs << devices;
    if (!failure.isEmpty() && m_report && !std::exchange(m_reported, true)) m_report(failure);
  }
  void markInterruptedRuns(std::function<void(int)> done) override {
    ++markCalls;
    if (done) done(interruptedRuns);
  }
  QString location() const override { return {}; }
  void setUnavailableReport(std::function<void(const QString&)> report) override {
    m_report = std::move(report);
  }

  QString failure;          // reported once, at the end of a run, when set
  int interruptedRuns = 0;  // what markInterruptedRuns() answers
  int markCalls = 0;
  QStringList folders;                          // of beginRun()
  QList<QList<DeviceResult>> begun;             // of beginRun()
  QList<std::pair<int, DeviceResult>> updates;  // of updateDevice()
  QList<QList<DeviceResult>> runs;              // of endRun()
  // What beginRun() answers: why the run would not be recorded; and whether that refuses it.
  QString unrecorded;
  bool required = false;

 private:
  std::function<void(const QString&)> m_report;
  bool m_reported = false;
};

struct FakeRunServices {
  FakeRunLock lock;
  FakeSleepInhibitor inhibitor;
  FakeUpdateHistory history;
  RunServices services() { return {lock, inhibitor, history}; }
};
