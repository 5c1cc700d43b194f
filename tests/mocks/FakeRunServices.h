// Recording fakes of what a run holds and writes: the run lock, the sleep inhibitor and the
// update history.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/RunLock.h"
#include "platform/SleepInhibitor.h"
#include "programming/RunServices.h"
#include "programming/UpdateHistory.h"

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

class FakeUpdateHistory : public UpdateHistory {
 public:
  QString record(const QDateTime&, const QString& folder,
                 const QList<DeviceResult>& devices) override {
    folders << folder;
    runs << devices;
    return failure;
  }
  QString location() const override { return {}; }
  QString failure;  // what record() answers
  QStringList folders;
  QList<QList<DeviceResult>> runs;
};

struct FakeRunServices {
  FakeRunLock lock;
  FakeSleepInhibitor inhibitor;
  FakeUpdateHistory history;
  RunServices services() { return {lock, inhibitor, history}; }
};
