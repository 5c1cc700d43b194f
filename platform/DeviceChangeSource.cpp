// udev monitor on a socket notifier, plus a file watch on the bench. libudev is loaded when the
// first source starts: a command that watches nothing does not pay for it.
#include "platform/DeviceChangeSource.h"

#include <libudev.h>

#include <QFile>
#include <QSocketNotifier>

#include "platform/OnDemandLibrary.h"

// The udev functions the monitor needs; all null when the library cannot be loaded.
struct UdevLibrary {
  decltype(&udev_new) create = nullptr;
  decltype(&udev_unref) unref = nullptr;
  decltype(&udev_monitor_new_from_netlink) monitorFromNetlink = nullptr;
  decltype(&udev_monitor_filter_add_match_subsystem_devtype) matchSubsystem = nullptr;
  decltype(&udev_monitor_enable_receiving) enableReceiving = nullptr;
  decltype(&udev_monitor_get_fd) monitorFd = nullptr;
  decltype(&udev_monitor_receive_device) receiveDevice = nullptr;
  decltype(&udev_monitor_unref) monitorUnref = nullptr;
  decltype(&udev_device_get_action) deviceAction = nullptr;
  decltype(&udev_device_get_subsystem) deviceSubsystem = nullptr;
  decltype(&udev_device_unref) deviceUnref = nullptr;

  bool loaded() const {
    return create && unref && monitorFromNetlink && matchSubsystem && enableReceiving &&
           monitorFd && receiveDevice && monitorUnref && deviceAction && deviceSubsystem &&
           deviceUnref;
  }
};

namespace {

// Loaded once, on the first call, and kept for the life of the process.
const UdevLibrary* udevLibrary() {
  static const UdevLibrary functions = [] {
    UdevLibrary found;
    QLibrary library(QStringLiteral("udev"), 1);
    if (!library.load()) return found;
    resolveFunction(library, "udev_new", found.create);
    resolveFunction(library, "udev_unref", found.unref);
    resolveFunction(library, "udev_monitor_new_from_netlink", found.monitorFromNetlink);
    resolveFunction(library, "udev_monitor_filter_add_match_subsystem_devtype",
                    found.matchSubsystem);
    resolveFunction(library, "udev_monitor_enable_receiving", found.enableReceiving);
    resolveFunction(library, "udev_monitor_get_fd", found.monitorFd);
    resolveFunction(library, "udev_monitor_receive_device", found.receiveDevice);
    resolveFunction(library, "udev_monitor_unref", found.monitorUnref);
    resolveFunction(library, "udev_device_get_action", found.deviceAction);
    resolveFunction(library, "udev_device_get_subsystem", found.deviceSubsystem);
    resolveFunction(library, "udev_device_unref", found.deviceUnref);
    return found;
  }();
  return functions.loaded() ? &functions : nullptr;
}

}  // namespace

// Owns the udev monitor; absent when udev cannot be reached (no libudev, containers, no udevd).
class UdevMonitor {
 public:
  explicit UdevMonitor(std::function<void(DeviceChangeEvent, const QString&)> onChange)
      : m_lib(udevLibrary()), m_onChange(std::move(onChange)) {
    if (m_lib == nullptr) return;
    m_udev = m_lib->create();
    if (m_udev == nullptr) return;
    m_monitor = m_lib->monitorFromNetlink(m_udev, "udev");
    if (m_monitor == nullptr) return;
    m_lib->matchSubsystem(m_monitor, "usb", nullptr);
    m_lib->matchSubsystem(m_monitor, "pci", nullptr);
    if (m_lib->enableReceiving(m_monitor) < 0) return;
    m_notifier =
        std::make_unique<QSocketNotifier>(m_lib->monitorFd(m_monitor), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { receive(); });
  }
  ~UdevMonitor() {
    m_notifier.reset();
    if (m_monitor != nullptr) m_lib->monitorUnref(m_monitor);
    if (m_udev != nullptr) m_lib->unref(m_udev);
  }
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

 private:
  void receive() {
    udev_device* device = m_lib->receiveDevice(m_monitor);
    if (device == nullptr) return;
    const QByteArray action = m_lib->deviceAction(device);
    const QString subsystem = QString::fromLatin1(m_lib->deviceSubsystem(device));
    m_lib->deviceUnref(device);
    DeviceChangeEvent event = DeviceChangeEvent::NodesChanged;
    if (action == "add") event = DeviceChangeEvent::Arrival;
    if (action == "remove") event = DeviceChangeEvent::RemoveComplete;
    m_onChange(event, subsystem);
  }

  const UdevLibrary* m_lib;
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
  m_benchPath = QFile::encodeName(m_benchFile);
  m_watcher.addPath(QFileInfo(m_benchFile).absolutePath());
  if (QFileInfo::exists(m_benchFile)) m_watcher.addPath(m_benchFile);
  m_lastBenchStamp = benchStamp();
  m_lastBenchSignature = benchSignature();
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
          [this] { benchMayHaveChanged(true); });
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
          [this] { benchMayHaveChanged(false); });
}

DeviceChangeSource::~DeviceChangeSource() = default;

bool DeviceChangeSource::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

DeviceChangeSource::Stamp DeviceChangeSource::benchStamp() const {
  struct stat status {};
  if (::stat(m_benchPath.constData(), &status) != 0) return {};
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

namespace {

// Firmware written but not yet active ("pending", recorded at the end of each programming call)
// is no change of the attached devices.
bool isPendingLine(QByteArrayView line) {
  constexpr QByteArrayView blanks(" \t\n\v\f\r");  // those that QByteArray::trimmed() takes off
  qsizetype at = 0;
  while (at < line.size() && blanks.contains(line[at])) ++at;
  return line.sliced(at).startsWith("pending");
}

}  // namespace

// The bench as far as it may say anything about the attached devices; empty when there is no
// bench file. One pass over the file, copying what it keeps.
QByteArray DeviceChangeSource::benchSignature() const {
  QFile file(m_benchFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray content = file.readAll();
  QByteArray kept("bench\n");
  kept.reserve(content.size() + kept.size() + 1);
  for (qsizetype start = 0;;) {
    qsizetype end = content.indexOf('\n', start);
    if (end < 0) end = content.size();
    const QByteArrayView line(content.constData() + start, end - start);
    if (!isPendingLine(line)) kept.append(line).append('\n');
    if (end == content.size()) break;
    start = end + 1;
  }
  return kept;
}

// A change in the folder that leaves the bench file as it was (its lock, a temporary file being
// written, other files) is passed over without reading the bench; a write to the file itself
// is read, since it may keep the file's size and times.
void DeviceChangeSource::benchMayHaveChanged(bool written) {
  if (QFileInfo::exists(m_benchFile) && !m_watcher.files().contains(m_benchFile))
    m_watcher.addPath(m_benchFile);
  const Stamp stamp = benchStamp();
  if (!written && stamp == m_lastBenchStamp) return;
  m_lastBenchStamp = stamp;
  QByteArray signature = benchSignature();
  if (signature == m_lastBenchSignature) return;
  const bool arrived = m_lastBenchSignature.isEmpty();
  m_lastBenchSignature = std::move(signature);
  deliver(arrived ? DeviceChangeEvent::Arrival : DeviceChangeEvent::NodesChanged,
          QStringLiteral("bench"));
}

void DeviceChangeSource::deliver(DeviceChangeEvent event, const QString& subsystem) {
  DeviceChangeMessage message{event, subsystem, 0};
  m_handler(message);
}
