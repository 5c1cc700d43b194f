// What `watch` decides about the devices it sees: which were plugged in and wait for their run,
// which went away, and which it leaves alone (a twin, a device back from its restart).
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>

#include "devices/DeviceRow.h"
#include "history/record/DeviceResult.h"

class PlugTracker {
  Q_DECLARE_TR_FUNCTIONS(PlugTracker)

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // A restart re-enumerates a device: seen again this soon after its successful run, it was not
  // re-plugged. Only its first return counts as the restart.
  static constexpr std::chrono::seconds kRestartQuietTime{30};

  explicit PlugTracker(Clock clock = &std::chrono::steady_clock::now);

  struct Notice {
    enum Kind { Unplugged, Twin, BackFromRestart } kind;
    DeviceRow row;
    // The words for a person, in the user's language.
    QString text() const;
    // The JSON event's name.
    const char* event() const { return kind == Unplugged ? "unplugged" : "ignored"; }
  };

  // The devices attached when watching begins: known, and left as they are.
  void start(const QList<DeviceRow>& attached);
  // The devices attached now; what to say about the change, in order.
  QList<Notice> update(const QList<DeviceRow>& attached);
  // The devices plugged in that wait for their run, in the order of the latest update().
  QList<DeviceRow> waiting() const;
  // A run of the waiting devices ended with these results: none waits any more; a device
  // programmed without error is expected back from its restart, any other is programmed again
  // once plugged in again.
  void runEnded(const QList<DeviceResult>& results);

 private:
  Clock m_clock;
  QList<DeviceRow> m_attached;
  QHash<QString, int> m_present;     // how many attached devices have each key
  QHash<QString, DeviceRow> m_seen;  // the latest row seen with each key, for naming it
  QSet<QString> m_waiting;
  QHash<QString, std::chrono::steady_clock::time_point> m_restarting;  // its successful run's end
};
