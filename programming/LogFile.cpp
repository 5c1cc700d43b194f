// Atomic writing through QSaveFile (a temporary file renamed over the target on commit), and
// the saved log's name and first lines.
#include "programming/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString saveLogFile(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

QString defaultLogFileName(const QDateTime& when) {
  return QStringLiteral("zorvaflash-log-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmm")) +
         QStringLiteral(".txt");
}

QString withTextSuffix(const QString& path) {
  // A name ending in a dot has no suffix to keep either.
  if (QFileInfo(path).suffix().isEmpty() && !path.endsWith(u'/'))
    return path.endsWith(u'.') ? path + QStringLiteral("txt") : path + QStringLiteral(".txt");
  return path;
}

QStringList logFileHeaderLines(const LogFileHeader& header) {
  const auto tr = [](const char* text) { return QCoreApplication::translate("LogFile", text); };
  QStringList lines{
      tr("Log saved: %1").arg(header.written.toString(Qt::ISODate)),
      tr("Program: %1").arg(header.program),
      tr("Working folder: %1").arg(QDir::toNativeSeparators(header.folder)),
  };
  if (header.devices.isEmpty()) {
    lines << tr("Devices of the run: none (no update has been started)");
  } else {
    lines << tr("Devices of the run: %1").arg(header.devices.size());
    for (const DeviceResult& device : header.devices)
      lines << QStringLiteral("  ") + tr("%1, serial %2, device index %3, firmware %4")
                                          .arg(device.name, device.serial)
                                          .arg(device.deviceIndex)
                                          .arg(device.firmwareBefore);
  }
  lines << QString();
  return lines;
}
