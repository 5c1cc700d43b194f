// Text and JSON output of the command line.
#include "cli/RunPrinter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "cli/Console.h"
#include "cli/UpdateCommand.h"
#include "programming/UpdateEngine.h"

namespace {

QString deviceLine(const QString& index, const QString& serial, const QString& firmware,
                   const QString& driver, const QString& package, const QString& name) {
  return QStringLiteral("%1  %2  %3  %4  %5  %6")
      .arg(index, 5)
      .arg(serial, -8)
      .arg(firmware, -10)
      .arg(driver, -6)
      .arg(package, -10)
      .arg(name);
}

QString minutesAndSeconds(qint64 ms) {
  const qint64 seconds = ms / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QJsonValue textOrNull(const QString& text) {
  return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

}  // namespace

RunPrinter::RunPrinter(UpdateEngine& engine, Console& console, bool json, Verbosity verbosity)
    : QObject(&engine), m_console(console), m_json(json), m_verbosity(verbosity) {
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &RunPrinter::showProgress);
  connect(&engine, &UpdateEngine::runningChanged, this, [this](bool running) {
    if (running) {
      m_inRun = true;
      m_resultsPhase = false;
      return;
    }
    m_resultsPhase = true;
    // A device whose programming an error ended has no deviceFinished: its line ends here.
    m_tick.stop();
    m_console.keepLiveLine();
  });
  connect(&engine, &UpdateEngine::deviceStarted, this, &RunPrinter::onDeviceStarted);
  // The live line begins below the device's heading, once its programming call starts.
  connect(&engine, &UpdateEngine::workerStarting, this, [this] {
    m_headingNext = false;
    if (showsProgress() && m_console.hasLiveLine()) {
      showProgress();
      m_tick.start();
    }
  });
  connect(&engine, &UpdateEngine::output, this, &RunPrinter::onOutput);
  connect(&engine, &UpdateEngine::ownLine, this, &RunPrinter::onOwnLine);
  connect(&engine, &UpdateEngine::deviceFinished, this, &RunPrinter::onDeviceFinished);
  // Only the run's own status: a run refused before it began is said once, by the command.
  connect(&engine, &UpdateEngine::statusChanged, this, [this](const QString& text) {
    if (m_json && m_inRun)
      write({{QStringLiteral("event"), QStringLiteral("status")}, {QStringLiteral("text"), text}});
  });
  connect(&engine, &UpdateEngine::runFinished, this, [this] { m_inRun = m_resultsPhase = false; });
}

void RunPrinter::onDeviceStarted(const DeviceResult& device, int position, int count) {
  m_headingNext = true;
  if (m_json) {
    // Only what is known before the device is written: no package, no library code yet.
    write({{QStringLiteral("event"), QStringLiteral("device-started")},
           {QStringLiteral("name"), device.name},
           {QStringLiteral("serial"), device.serial},
           {QStringLiteral("driver"), device.driverName},
           {QStringLiteral("index"), device.deviceIndex},
           {QStringLiteral("firmware_before"), device.firmwareBefore},
           {QStringLiteral("position"), position + 1},
           {QStringLiteral("count"), count}});
    return;
  }
  m_position = position + 1;
  m_count = count;
  m_device = forTerminal(UpdateCommand::tr("%1, serial %2").arg(device.name, device.serial));
  m_lastLibraryLine.clear();
  m_libraryLines = LineAssembler();
  m_deviceTime.start();
}

void RunPrinter::onOutput(const QString& text) {
  if (m_json) {
    if (m_verbosity != Verbosity::Quiet)
      write({{QStringLiteral("event"), QStringLiteral("output")}, {QStringLiteral("text"), text}});
    return;
  }
  const QStringList lines = m_libraryLines.add(text);
  if (!lines.isEmpty()) m_lastLibraryLine = lines.last();
  if (!showsProgress()) return;
  // On a terminal the live line shows the output; every line of it only when asked for.
  if (!m_console.hasLiveLine() || m_verbosity == Verbosity::Verbose)
    for (const QString& line : lines) m_console.out(line);
  showProgress();
}

void RunPrinter::onOwnLine(const QString& line) {
  const QString shown = forTerminal(line);
  if (m_resultsPhase) {
    if (!m_json) m_console.out(shown);  // the results block; JSON has the summary event
  } else if (m_headingNext) {
    if (showsProgress()) m_console.out(shown);
  } else {
    printError(line, "warning");
  }
}

void RunPrinter::onDeviceFinished(const DeviceResult& device) {
  if (m_json) {
    QJsonObject event = resultObject(device);
    event.remove(QStringLiteral("firmware_after"));  // known once the device has restarted
    event.insert(QStringLiteral("event"), QStringLiteral("device-finished"));
    write(event);
    return;
  }
  m_tick.stop();
  // Output the library left without a line break ends with the device.
  if (m_libraryLines.hasOpenLine()) {
    m_lastLibraryLine = m_libraryLines.takeOpenLine();
    if (showsProgress() && (!m_console.hasLiveLine() || m_verbosity == Verbosity::Verbose))
      m_console.out(m_lastLibraryLine);
  }
  if (showsProgress() && m_console.hasLiveLine()) {
    showProgress();
    m_console.keepLiveLine();
  }
}

void RunPrinter::showProgress() {
  if (!showsProgress() || !m_console.hasLiveLine()) return;
  const QString open = m_libraryLines.openLine();
  const QString latest = !open.isEmpty()                ? open
                         : !m_lastLibraryLine.isEmpty() ? m_lastLibraryLine
                                                        : m_device;
  m_console.setLiveLine(QStringLiteral("[%1/%2 %3] %4")
                            .arg(m_position)
                            .arg(m_count)
                            .arg(minutesAndSeconds(m_deviceTime.elapsed()), latest));
}

void RunPrinter::printDeviceHeading(Stream stream) {
  const QString line = deviceLine(UpdateCommand::tr("INDEX"), UpdateCommand::tr("SERIAL"),
                                  UpdateCommand::tr("FIRMWARE"), UpdateCommand::tr("DRIVER"),
                                  UpdateCommand::tr("PACKAGE"), UpdateCommand::tr("DEVICE"));
  if (stream == Stream::Question)
    m_console.err(line);
  else if (!m_json)
    m_console.out(line);
}

void RunPrinter::printDevice(const DeviceRow& row, const QString& package, Stream stream) {
  if (m_json && stream == Stream::Results) {
    write({{QStringLiteral("event"), QStringLiteral("device")},
           {QStringLiteral("index"), row.index},
           {QStringLiteral("name"), row.caption},
           {QStringLiteral("serial"), row.serial},
           {QStringLiteral("firmware"), row.firmware},
           {QStringLiteral("driver"), row.driverName},
           {QStringLiteral("package"), package.isEmpty() ? QJsonValue() : QJsonValue(package)}});
    return;
  }
  const QString line =
      deviceLine(QString::number(row.index), forTerminal(row.serial), forTerminal(row.firmware),
                 forTerminal(row.driverName),
                 package.isEmpty() ? UpdateCommand::tr("(none)") : forTerminal(package),
                 forTerminal(row.caption));
  if (stream == Stream::Question)
    m_console.err(line);
  else
    m_console.out(line);
}

void RunPrinter::printNote(const QString& text, const char* event) {
  if (m_json)
    write({{QStringLiteral("event"), QString::fromLatin1(event)}, {QStringLiteral("text"), text}});
  else if (m_verbosity != Verbosity::Quiet)
    m_console.out(forTerminal(text));
}

void RunPrinter::printError(const QString& text, const char* event) {
  m_console.err(forTerminal(text));
  if (m_json)
    write({{QStringLiteral("event"), QString::fromLatin1(event)}, {QStringLiteral("text"), text}});
}

void RunPrinter::printStopping() {
  printError(UpdateCommand::tr(
                 "Stopping: the device being written is finished first, no further device is "
                 "programmed, and every chosen device is restarted."),
             "stopping");
}

void RunPrinter::printSummary(const QList<DeviceResult>& devices, int exitCode) {
  if (!m_json) return;  // the engine's results block has said it all
  QJsonArray results;
  for (const DeviceResult& device : devices) results.append(resultObject(device));
  write({{QStringLiteral("event"), QStringLiteral("summary")},
         {QStringLiteral("devices"), results},
         {QStringLiteral("exit_code"), exitCode}});
}

void RunPrinter::ask(const QString& question) { m_console.ask(forTerminal(question)); }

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
      {QStringLiteral("library_code"), device.libraryCode},
      {QStringLiteral("package_sha256"), textOrNull(device.packageDigest)},
      {QStringLiteral("release_list_sha256"), textOrNull(device.releaseListDigest)}};
}

void RunPrinter::write(QJsonObject event) {
  event.insert(QStringLiteral("schema"), kSchema);
  event.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  m_console.out(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}
