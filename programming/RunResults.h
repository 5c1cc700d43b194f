// The results of one programming run, device by device, in the order the run reached them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "devices/DeviceRow.h"
#include "devices/DeviceRows.h"
#include "history/record/DeviceResult.h"

class RunResults {
 public:
  // Adds a device of the run, waiting for its turn (outcome Pending).
  DeviceResult& add(const DeviceRow& row);
  // The result of the row's device, or null if it is not part of the run.
  DeviceResult* find(const DeviceRow& row);
  // Where the row's device stands in devices(), or -1.
  qsizetype positionOf(const DeviceRow& row) const;
  // Gives every device still waiting or being programmed the given outcome, for a run that
  // ended before it finished them.
  void settleUnfinished(DeviceOutcome outcome);

  // Finds each device again in the rebuilt list, by driver name and serial, and records the
  // firmware it reports now.
  void verify(const DeviceRows& rebuilt);

  const QList<DeviceResult>& devices() const { return m_devices; }
  // The id the history keeps the run under; empty before the run was begun.
  const QString& runId() const { return m_runId; }
  void setRunId(const QString& id) { m_runId = id; }
  // The device at `position` of devices().
  DeviceResult& device(qsizetype position) { return m_devices[position]; }
  // Devices whose programming call returned 0.
  int programmed() const;
  // Programmed devices that now report another version.
  int changedVersion() const;
  // Programmed devices not found again after their restart.
  int missingAfterRestart() const;
  // The block appended to the log at the end of the run: the headline "Results: " and
  // summary(), then one line per device in aligned columns; a device that needs attention is
  // marked with "!" at the start of its line.
  QStringList block() const;
  // "6 of 6 programmed; 4 changed version", with "; 1 missing after the restart" when one is.
  QString summary() const;

 private:
  QList<DeviceResult> m_devices;
  QString m_runId;
};
