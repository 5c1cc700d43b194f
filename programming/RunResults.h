// The results of one programming run, device by device, in the order the run reached them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "devices/DeviceListView.h"
#include "devices/DeviceRow.h"
#include "programming/DeviceResult.h"

class RunResults {
 public:
  // Starts the result of a device the run has reached (outcome EndedByError until it is set).
  DeviceResult& add(const DeviceRow& row);
  // The result of the row's device, or null if the run has not reached it.
  DeviceResult* find(const DeviceRow& row);
  // Adds a device the run did not reach, with the given outcome; a reached one is left alone.
  void addUnreached(const DeviceRow& row, DeviceOutcome outcome);

  // Finds each device again in the rebuilt list, by driver name and serial, and records the
  // firmware it reports now.
  void verify(const DeviceListView& rebuilt);

  const QList<DeviceResult>& devices() const { return m_devices; }
  int verifiedUpdates() const;
  // The block appended to the log at the end of the run: a heading, then one line per device.
  QStringList block() const;
  // "4 of 6 updated".
  QString summary() const;

 private:
  QList<DeviceResult> m_devices;
};
