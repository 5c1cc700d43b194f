// The record of every run: when, in which working folder, and what happened to each device.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "programming/DeviceResult.h"

class UpdateHistory {
 public:
  virtual ~UpdateHistory() = default;
  // Appends one run, all of it or nothing. Returns an empty text on success, else the reason
  // the history is not being kept.
  virtual QString record(const QDateTime& time, const QString& folder,
                         const QList<DeviceResult>& devices) = 0;
  // Where the history lies, for the window that shows it; empty when it is kept nowhere.
  virtual QString location() const = 0;
};
