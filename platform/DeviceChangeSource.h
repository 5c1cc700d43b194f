// Notices devices being attached or removed (udev for usb and pci, and changes of the simulated
// bench file) and hands each change to a handler as a device-change message.
#pragma once

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

enum class DeviceChangeEvent : int {
  NodesChanged = 0x0007,
  Arrival = 0x8000,
  RemoveComplete = 0x8004,
};

struct DeviceChangeMessage {
  DeviceChangeEvent event = DeviceChangeEvent::NodesChanged;
  QString subsystem;  // "usb", "pci" or "bench"
  long result = 0;    // set by the handler
};

class UdevMonitor;

class DeviceChangeSource : public QObject {
 public:
  using Handler = std::function<void(DeviceChangeMessage&)>;

  // `benchFile` may be empty (no simulated bench to watch).
  DeviceChangeSource(Handler handler, const QString& benchFile, QObject* parent = nullptr);
  ~DeviceChangeSource() override;

 private:
  void benchMayHaveChanged();
  void deliver(DeviceChangeEvent event, const QString& subsystem);
  QString benchSignature() const;

  Handler m_handler;
  QString m_benchFile;
  QString m_lastBenchSignature;
  QFileSystemWatcher m_watcher;
  std::unique_ptr<UdevMonitor> m_udev;
};
