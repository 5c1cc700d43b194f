// The plug tracker's bookkeeping: devices counted by driver and serial.
#include "cli/PlugTracker.h"

#include <iterator>

namespace {

// A device is the same device again when its driver and serial are: the index and channel
// change with the order of plugging.
QString deviceKey(const DeviceRow& row) { return row.driverName + u'/' + row.serial; }
QString deviceKey(const DeviceResult& result) { return result.driverName + u'/' + result.serial; }

}  // namespace

PlugTracker::PlugTracker(Clock clock) : m_clock(std::move(clock)) {}

QString PlugTracker::Notice::text() const {
  if (kind == Unplugged) return tr("Unplugged: %1, serial %2").arg(row.caption, row.serial);
  // The engine tells devices apart by driver and serial: with two alike it could not make sure
  // that the device written is the one meant.
  const QString why = kind == Twin ? tr("another attached device has the same driver and serial; "
                                        "unplug one of them, then plug the other in again")
                                   : tr("it is back from the restart after its update");
  return tr("Not programming %1, serial %2: %3").arg(row.caption, row.serial, why);
}

void PlugTracker::start(const QList<DeviceRow>& attached) {
  m_attached = attached;
  for (const DeviceRow& row : attached) {
    ++m_present[deviceKey(row)];
    m_seen.insert(deviceKey(row), row);
  }
}

QList<PlugTracker::Notice> PlugTracker::update(const QList<DeviceRow>& attached) {
  m_attached = attached;
  QList<Notice> notices;
  QHash<QString, int> present;
  for (const DeviceRow& row : attached) ++present[deviceKey(row)];
  const auto now = m_clock();
  for (auto was = m_present.cbegin(); was != m_present.cend(); ++was)
    if (present.value(was.key()) < was.value())
      notices.append({Notice::Unplugged, m_seen.value(was.key())});
  for (const DeviceRow& row : attached) {
    const QString key = deviceKey(row);
    m_seen.insert(key, row);
    const int count = present.value(key);
    if (count <= m_present.value(key)) continue;  // nothing new under this key
    m_present[key] = count;                       // each newly plugged device is seen once
    if (count > 1) {
      notices.append({Notice::Twin, row});
      m_waiting.remove(key);
      continue;
    }
    const auto ranAt = m_restarting.find(key);
    if (ranAt != m_restarting.end()) {
      const bool fromRestart = now - *ranAt < kRestartQuietTime;
      m_restarting.erase(ranAt);
      if (fromRestart) {
        notices.append({Notice::BackFromRestart, row});
        continue;
      }
    }
    m_waiting.insert(key);
  }
  m_present = present;
  // A device unplugged before its turn is no longer waited for.
  for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();)
    waiting = present.value(*waiting) == 1 ? std::next(waiting) : m_waiting.erase(waiting);
  return notices;
}

QList<DeviceRow> PlugTracker::waiting() const {
  QList<DeviceRow> rows;
  for (const DeviceRow& row : m_attached)
    if (m_waiting.contains(deviceKey(row))) rows.append(row);
  return rows;
}

void PlugTracker::runEnded(const QList<DeviceResult>& results) {
  m_waiting.clear();
  const auto ended = m_clock();
  for (const DeviceResult& result : results) {
    if (result.programmed())
      m_restarting.insert(deviceKey(result), ended);
    else
      m_restarting.remove(deviceKey(result));
  }
}
