// Text and JSON output of the command line.
#include "cli/RunPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

#include "programming/UpdateEngine.h"

RunPrinter::RunPrinter(UpdateEngine& engine, bool json, FILE* out)
    : QObject(&engine), m_json(json), m_out(out) {
  connect(&engine, &UpdateEngine::deviceStarted, this,
          [this](const DeviceResult& device, int position, int count) {
            if (!m_json) return;
            QJsonObject event = resultObject(device);
            event.remove(QStringLiteral("outcome"));
            event.insert(QStringLiteral("event"), QStringLiteral("device-started"));
            event.insert(QStringLiteral("position"), position + 1);
            event.insert(QStringLiteral("count"), count);
            write(event);
          });
  connect(&engine, &UpdateEngine::deviceFinished, this, [this](const DeviceResult& device) {
    if (!m_json) return;
    QJsonObject event = resultObject(device);
    event.remove(QStringLiteral("firmware_after"));  // known once the device has restarted
    event.insert(QStringLiteral("event"), QStringLiteral("device-finished"));
    write(event);
  });
  // The libraries' text goes out as they print it: a carriage return redraws the line.
  connect(&engine, &UpdateEngine::output, this, [this](const QString& text) {
    if (m_json) {
      write({{QStringLiteral("event"), QStringLiteral("output")}, {QStringLiteral("text"), text}});
      return;
    }
    writeText(text);
    m_lineOpen = !text.endsWith(u'\n');
  });
  connect(&engine, &UpdateEngine::ownLine, this, [this](const QString& line) {
    if (m_json) return;  // the results come as events
    endOpenLine();
    writeText(line + u'\n');
  });
  connect(&engine, &UpdateEngine::statusChanged, this, [this](const QString& text) {
    if (m_json)
      write({{QStringLiteral("event"), QStringLiteral("status")}, {QStringLiteral("text"), text}});
  });
}

namespace {

QString deviceLine(const QString& index, const QString& serial, const QString& firmware,
                   const QString& driver, const QString& package, const QString& name) {
  return QStringLiteral("%1  %2  %3  %4  %5  %6\n")
      .arg(index, 5)
      .arg(serial, -8)
      .arg(firmware, -10)
      .arg(driver, -6)
      .arg(package, -10)
      .arg(name);
}

}  // namespace

void RunPrinter::printDeviceHeading() {
  if (!m_json)
    writeText(deviceLine(QStringLiteral("INDEX"), QStringLiteral("SERIAL"),
                         QStringLiteral("FIRMWARE"), QStringLiteral("DRIVER"),
                         QStringLiteral("PACKAGE"), QStringLiteral("DEVICE")));
}

void RunPrinter::printDevice(const DeviceRow& row, const QString& package) {
  if (m_json) {
    write({{QStringLiteral("event"), QStringLiteral("device")},
           {QStringLiteral("index"), row.index},
           {QStringLiteral("name"), row.caption},
           {QStringLiteral("serial"), row.serial},
           {QStringLiteral("firmware"), row.firmware},
           {QStringLiteral("driver"), row.driverName},
           {QStringLiteral("package"), package.isEmpty() ? QJsonValue() : QJsonValue(package)}});
    return;
  }
  writeText(deviceLine(QString::number(row.index), row.serial, row.firmware, row.driverName,
                       package.isEmpty() ? QStringLiteral("(none)") : package, row.caption));
}

void RunPrinter::printNote(const QString& text, const char* event) {
  if (m_json) {
    write({{QStringLiteral("event"), QString::fromLatin1(event)}, {QStringLiteral("text"), text}});
    return;
  }
  endOpenLine();
  writeText(text + u'\n');
}

void RunPrinter::printSummary(const QList<DeviceResult>& devices, int exitCode) {
  if (!m_json) return;  // the engine's results block has said it all
  QJsonArray results;
  for (const DeviceResult& device : devices) results.append(resultObject(device));
  write({{QStringLiteral("event"), QStringLiteral("summary")},
         {QStringLiteral("devices"), results},
         {QStringLiteral("exit_code"), exitCode}});
}

QJsonObject RunPrinter::resultObject(const DeviceResult& device) {
  const bool found = device.afterRestart == AfterRestart::Found;
  return {
      {QStringLiteral("name"), device.name},
      {QStringLiteral("serial"), device.serial},
      {QStringLiteral("driver"), device.driverName},
      {QStringLiteral("index"), device.deviceIndex},
      {QStringLiteral("package"), device.tag.isEmpty() ? QJsonValue() : QJsonValue(device.tag)},
      {QStringLiteral("firmware_before"), device.firmwareBefore},
      {QStringLiteral("firmware_after"), found ? QJsonValue(device.firmwareAfter) : QJsonValue()},
      {QStringLiteral("outcome"), device.outcomeKey()},
      {QStringLiteral("library_code"), device.libraryCode}};
}

void RunPrinter::write(const QJsonObject& event) {
  std::fprintf(m_out, "%s\n", QJsonDocument(event).toJson(QJsonDocument::Compact).constData());
  std::fflush(m_out);
}

void RunPrinter::writeText(const QString& text) {
  std::fprintf(m_out, "%s", text.toLocal8Bit().constData());
  std::fflush(m_out);
}

void RunPrinter::endOpenLine() {
  if (std::exchange(m_lineOpen, false)) writeText(QStringLiteral("\n"));
}
