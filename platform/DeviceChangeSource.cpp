// udev monitor on a socket notifier, plus a file watch on the bench.
#include "platform/DeviceChangeSource.h"

#include <libudev.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

// Owns the udev monitor; absent when udev cannot be reached (containers, no udevd).
class UdevMonitor {
 public:
  explicit UdevMonitor(std::function<void(DeviceChangeEvent, const QString&)> onChange)
      : m_onChange(std::move(onChange)) {
    m_udev = udev_new();
    if (m_udev == nullptr) return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor == nullptr) return;
    udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", nullptr);
    udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "pci", nullptr);
    if (udev_monitor_enable_receiving(m_monitor) < 0) return;
    m_notifier =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { receive(); });
  }
  ~UdevMonitor() {
    m_notifier.reset();
    if (m_monitor != nullptr) udev_monitor_unref(m_monitor);
    if (m_udev != nullptr) udev_unref(m_udev);
  }
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

 private:
  void receive() {
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (device == nullptr) return;
    const QByteArray action = udev_device_get_action(device);
    const QString subsystem = QString::fromLatin1(udev_device_get_subsystem(device));
    udev_device_unref(device);
    DeviceChangeEvent event = DeviceChangeEvent::NodesChanged;
    if (action == "add") event = DeviceChangeEvent::Arrival;
    if (action == "remove") event = DeviceChangeEvent::RemoveComplete;
    m_onChange(event, subsystem);
  }

  std::function<void(DeviceChangeEvent, const QString&)> m_onChange;
  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

DeviceChangeSource::DeviceChangeSource(Handler handler, const QString& benchFile, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {
  m_udev = std::make_unique<UdevMonitor>(
      [this](DeviceChangeEvent event, const QString& subsystem) { deliver(event, subsystem); });
  if (benchFile.isEmpty()) return;
  // The bench is replaced by a rename on every change, so the folder is watched as well as the
  // file, and a change is reported only when the file itself differs from the last one seen.
  m_benchFile = QFileInfo(benchFile).absoluteFilePath();
  m_lastBenchSignature = benchSignature();
  m_watcher.addPath(QFileInfo(m_benchFile).absolutePath());
  if (QFileInfo::exists(m_benchFile)) m_watcher.addPath(m_benchFile);
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
          &DeviceChangeSource::benchMayHaveChanged);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
          &DeviceChangeSource::benchMayHaveChanged);
}

DeviceChangeSource::~DeviceChangeSource() = default;

QString DeviceChangeSource::benchSignature() const {
  QFile file(m_benchFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Firmware written but not yet active ("pending", recorded at the end of each programming
  // call) is no change of the attached devices; anything else in the bench may be.
  QByteArray kept = "bench\n";
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().startsWith("pending")) kept += line + '\n';
  return QString::fromLatin1(kept);
}

void DeviceChangeSource::benchMayHaveChanged() {
  if (QFileInfo::exists(m_benchFile) && !m_watcher.files().contains(m_benchFile))
    m_watcher.addPath(m_benchFile);
  const QString signature = benchSignature();
  if (signature == m_lastBenchSignature) return;
  const bool arrived = m_lastBenchSignature.isEmpty();
  m_lastBenchSignature = signature;
  deliver(arrived ? DeviceChangeEvent::Arrival : DeviceChangeEvent::NodesChanged,
          QStringLiteral("bench"));
}

void DeviceChangeSource::deliver(DeviceChangeEvent event, const QString& subsystem) {
  DeviceChangeMessage message{event, subsystem, 0};
  m_handler(message);
}
