// Notices devices being attached or removed (udev for usb and pci, and changes of the simulated
// bench file) and hands each change to a handler as a device-change message.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <sys/stat.h>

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
  // `written`: the file itself was written to, which may leave its size and times as they were.
  void benchMayHaveChanged(bool written);
  void deliver(DeviceChangeEvent event, const QString& subsystem);
  QByteArray benchSignature() const;

  // The bench file as last read: which file, of what size, when changed (all zero: none).
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  Stamp benchStamp() const;

  Handler m_handler;
  QString m_benchFile;
  QByteArray m_benchPath;  // in the file system's encoding
  Stamp m_lastBenchStamp;
  QByteArray m_lastBenchSignature;  // empty: no bench file
  QFileSystemWatcher m_watcher;
  std::unique_ptr<UdevMonitor> m_udev;
};
