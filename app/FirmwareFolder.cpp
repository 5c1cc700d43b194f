// Firmware is recognised by the same INI paths that package resolution tries, so that a folder
// offered as holding firmware is one the update can use.
#include "app/FirmwareFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "programming/DeviceFamilies.h"

namespace {

const QString kRecentKey = QStringLiteral("recentFolders");

QString cleanAbsolute(const QString& base, const QString& folder) {
  return QDir::cleanPath(QDir(base).absoluteFilePath(folder));
}

}  // namespace

FirmwareFolder::FirmwareFolder(CurrentFolder& current, QSettings& settings)
    : m_current(current), m_settings(settings) {}

bool FirmwareFolder::holdsFirmware(const QString& folder) {
  const QDir dir(folder);
  const auto isFile = [&](const QString& relative) {
    return QFileInfo(dir.filePath(relative)).isFile();
  };
  for (const DeviceFamily& family : DeviceFamilies::builtIn().all()) {
    for (const PackageLocation& location : family.packages()) {
      // The table is written for the libraries, with a backslash between folder and file.
      QString path = location.iniPath;
      if (isFile(path.replace(u'\\', u'/'))) return true;
    }
  }
  return isFile(QStringLiteral("readme.txt"));
}

bool FirmwareFolder::currentHoldsFirmware() const {
  // A name that is not valid text cannot be spelled as a path, but the current folder can still
  // be looked into from inside.
  const QString current = m_current.get();
  const bool spellable = QFile::encodeName(current) == m_current.native();
  return holdsFirmware(spellable ? current : QStringLiteral("."));
}

QStringList FirmwareFolder::recentFolders() const {
  QStringList result;
  const QStringList stored = m_settings.value(kRecentKey).toStringList();
  for (const QString& folder : stored) {
    if (result.size() == kRecentCount) break;
    // A relative entry would depend on where the program happens to start.
    if (!QDir::isAbsolutePath(folder) || result.contains(folder) || !QFileInfo(folder).isDir())
      continue;
    result << folder;
  }
  return result;
}

void FirmwareFolder::adoptGivenFolder() {
  m_named = cleanAbsolute(m_current.get(), QStringLiteral("."));
  remember(m_named);
}

void FirmwareFolder::choose(const QString& folder) {
  const QString absolute = cleanAbsolute(m_current.get(), folder);
  m_current.set(absolute);
  m_named = absolute;
  remember(absolute);
}

void FirmwareFolder::remember(const QString& folder) {
  QStringList recent = recentFolders();
  recent.removeAll(folder);
  recent.prepend(folder);
  while (recent.size() > kRecentCount) recent.removeLast();
  m_settings.setValue(kRecentKey, recent);
  // Written now: a later crash or a killed session must not lose the choice.
  m_settings.sync();
}

QString FirmwareFolder::windowTitle(const QString& caption) const {
  if (!isNamed()) return caption;
  QString name = QDir(m_named).dirName();
  if (name.isEmpty()) name = m_named;  // the root has no name of its own
  return name + u" \u2014 " + caption;
}
