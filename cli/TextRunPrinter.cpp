// Lines for a person, and the live line of the device being written.
#include "cli/TextRunPrinter.h"

#include "cli/Console.h"
#include "cli/UpdateCommand.h"

namespace {

QString minutesAndSeconds(qint64 ms) {
  const qint64 seconds = ms / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TextRunPrinter::TextRunPrinter(Console& console, Verbosity verbosity, QObject* parent)
    : QObject(parent), m_console(console), m_verbosity(verbosity) {
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &TextRunPrinter::showProgress);
}

bool TextRunPrinter::showsEveryLine() const {
  return showsProgress() && (!m_console.hasLiveLine() || m_verbosity == Verbosity::Verbose);
}

void TextRunPrinter::deviceStarted(const DeviceResult& device, int position, int count) {
  m_position = position + 1;
  m_count = count;
  m_device = forTerminal(UpdateCommand::tr("%1, serial %2").arg(device.name, device.serial));
  m_lastLibraryLine.clear();
  m_libraryLines = LineAssembler();
  m_deviceTime.start();
}

void TextRunPrinter::deviceHeading(const QString& line) {
  if (showsProgress()) m_console.out(forTerminal(line));
}

// The live line begins below the device's heading, once its programming call starts.
void TextRunPrinter::programmingCallStarts() {
  if (showsProgress() && m_console.hasLiveLine()) {
    showProgress();
    m_tick.start();
  }
}

void TextRunPrinter::output(const QString& text) {
  const QStringList lines = m_libraryLines.add(text);
  if (!lines.isEmpty()) m_lastLibraryLine = lines.last();
  if (!showsProgress()) return;
  // On a terminal the live line shows the output; every line of it only when asked for.
  if (showsEveryLine())
    for (const QString& line : lines) m_console.out(line);
  showProgress();
}

void TextRunPrinter::warning(const QString& text) { error(text, "warning"); }

void TextRunPrinter::deviceFinished(const DeviceResult&) {
  m_tick.stop();
  // Output the library left without a line break ends with the device.
  if (m_libraryLines.hasOpenLine()) {
    m_lastLibraryLine = m_libraryLines.takeOpenLine();
    if (showsEveryLine()) m_console.out(m_lastLibraryLine);
  }
  if (showsProgress() && m_console.hasLiveLine()) {
    showProgress();
    m_console.keepLiveLine();
  }
}

// A device whose programming an error ended has no deviceFinished: its line ends here.
void TextRunPrinter::programmingEnded() {
  m_tick.stop();
  m_console.keepLiveLine();
}

void TextRunPrinter::results(const QStringList& lines) {
  QStringList shown;
  shown.reserve(lines.size());
  for (const QString& line : lines) shown.append(forTerminal(line));
  m_console.out(shown);
}

void TextRunPrinter::showProgress() {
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

void TextRunPrinter::devices(const QList<ListedDevice>& devices, TableStream stream) {
  if (stream == TableStream::Question)
    m_console.err(deviceTable(devices));
  else
    m_console.out(deviceTable(devices));
}

void TextRunPrinter::note(const QString& text, const char*) {
  if (m_verbosity != Verbosity::Quiet) m_console.out(forTerminal(text));
}

void TextRunPrinter::error(const QString& text, const char*) { m_console.err(forTerminal(text)); }
