// JSON events, one per line, in the fields of schema kSchema.
#include "cli/JsonRunPrinter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "cli/Console.h"
#include "cli/TerminalText.h"
#include "history/record/DeviceRecord.h"

namespace {

// Turns the events of an update run and of the commands into JSON objects and hands them to the
// console as single lines. Each event passes through line(), which stamps the schema and time;
// most get there through write(), while the device table collects its lines first. Status events
// depend on the flag that runStarted() sets and runEnded() clears, and output events on the
// verbosity. Errors go to standard error as well, and a table shown as a question goes only there,
// as text.
QJsonObject event(const char* name, const QString& text) {
  return {{QStringLiteral("event"), QString::fromLatin1(name)}, {QStringLiteral("text"), text}};
}

}  // namespace

void JsonRunPrinter::status(const QString& text) {
  if (m_inRun) write(event("status", text));
}

void JsonRunPrinter::deviceStarted(const DeviceResult& device, int position, int count) {
  // Only what is known before the device is written: no package, no library code yet.
  write({{QStringLiteral("event"), QStringLiteral("device-started")},
         {QStringLiteral("name"), device.name},
         {QStringLiteral("serial"), device.serial},
         {QStringLiteral("driver"), device.driverName},
         {QStringLiteral("index"), device.deviceIndex},
         {QStringLiteral("firmware_before"), device.firmwareBefore},
         {QStringLiteral("position"), position + 1},
         {QStringLiteral("count"), count}});
}

// A piece may end mid-line, so a reader joins the text of successive events to get whole lines
// back.
void JsonRunPrinter::output(const QString& text) {
  if (m_verbosity != Verbosity::Quiet) write(event("output", text));
}

// Starts from the same record that summary() uses, so the two differ only by the changes made
// here.
void JsonRunPrinter::deviceFinished(const DeviceResult& device) {
  QJsonObject finished = jsonRecord(device);
  finished.remove(QStringLiteral("firmware_after"));  // known once the device has restarted
  finished.insert(QStringLiteral("event"), QStringLiteral("device-finished"));
  write(finished);
}

void JsonRunPrinter::devices(const QList<ListedDevice>& devices, TableStream stream) {
  // The question is asked of a person: as text.
  if (stream == TableStream::Question) {
    m_console.err(deviceTable(devices));
    return;
  }
  QStringList lines;
  lines.reserve(devices.size());
  for (const ListedDevice& device : devices) {
    const DeviceRow& row = device.row;
    // An empty package becomes null, so the key is present for every device.
    lines.append(line({{QStringLiteral("event"), QStringLiteral("device")},
                       {QStringLiteral("index"), row.index},
                       {QStringLiteral("name"), row.caption},
                       {QStringLiteral("serial"), row.serial},
                       {QStringLiteral("firmware"), row.firmware},
                       {QStringLiteral("driver"), row.driverName},
                       {QStringLiteral("package"),
                        device.package.isEmpty() ? QJsonValue() : QJsonValue(device.package)}}));
  }
  m_console.out(lines);
}

void JsonRunPrinter::note(const QString& text, const char* name) { write(event(name, text)); }

void JsonRunPrinter::error(const QString& text, const char* name) {
  m_console.err(forTerminal(text));
  write(event(name, text));
}

// Unlike deviceFinished(), this keeps each record whole, and an empty run id is written as null.
void JsonRunPrinter::summary(const QList<DeviceResult>& devices, const QString& runId,
                             int exitCode) {
  QJsonArray results;
  for (const DeviceResult& device : devices) results.append(jsonRecord(device));
  write({{QStringLiteral("event"), QStringLiteral("summary")},
         {QStringLiteral("run"), runId.isEmpty() ? QJsonValue() : QJsonValue(runId)},
         {QStringLiteral("program_version"), QCoreApplication::applicationVersion()},
         {QStringLiteral("devices"), results},
         {QStringLiteral("exit_code"), exitCode}});
}

// Takes the event by value, so the added fields never reach the caller's object.
QString JsonRunPrinter::line(QJsonObject event) {
  event.insert(QStringLiteral("schema"), kSchema);
  event.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  // Compact form adds no line breaks and JSON escapes those inside strings, so one event stays one
  // line.
  return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
}

void JsonRunPrinter::write(const QJsonObject& event) { m_console.out(line(event)); }
