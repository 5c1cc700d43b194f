// The driver names the program serves: a device is listed only when a flashing library serves
// its driver, and the list keeps the driver's canonical name to pick that library again.
#pragma once

#include <QByteArrayView>
#include <QString>

class DriverNames {
 public:
  virtual ~DriverNames() = default;
  // The canonical name for a driver name as the interface driver reports it (its whole buffer,
  // zero bytes included); empty when no flashing library serves that driver.
  virtual QString canonicalDriverName(QByteArrayView reported) const = 0;
};
