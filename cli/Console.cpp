// Standard output and error through the writers, and the live line's erase and redraw.
#include "cli/Console.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <sys/ioctl.h>

#include "cli/OutputWriter.h"
#include "cli/TerminalText.h"
#include "cli/UpdateCommand.h"

namespace {

// Erases the line the cursor is on and goes back to its start.
const QString kEraseLine = QStringLiteral("\r\x1b[K");

int terminalColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::atomic<Console*> s_messageConsole{nullptr};

void routeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (Console* console = s_messageConsole.load())
    console->err(forTerminal(qFormatLogMessage(type, context, message)));
}

}  // namespace

Console::Console(bool liveLine, int outFd, int errFd)
    : m_liveLineAllowed(liveLine),
      m_out(outFd),
      m_err(errFd),
      m_errWriter(std::make_unique<OutputWriter>()),
      m_outWriter(liveLine || ::isatty(outFd) == 1 ? nullptr : std::make_unique<OutputWriter>()) {}

Console::~Console() { finish(); }

void Console::out(const QString& line) {
  const std::lock_guard lock(m_mutex);
  eraseLiveLine();
  write(m_out, line + u'\n');
  drawLiveLine();
}

template <typename Print>
void Console::inPieces(const QStringList& lines, Print print) {
  QString piece;
  for (const QString& line : lines) {
    piece += line;
    piece += u'\n';
    if (piece.size() >= kPieceBytes / 2) {  // UTF-16 units: about kPieceBytes once encoded
      print(piece.chopped(1));
      piece.clear();
    }
  }
  if (!piece.isEmpty()) print(piece.chopped(1));
}

void Console::out(const QStringList& lines) {
  inPieces(lines, [this](const QString& piece) { out(piece); });
}

void Console::err(const QStringList& lines) {
  inPieces(lines, [this](const QString& piece) { err(piece); });
}

void Console::err(const QString& line) {
  const std::lock_guard lock(m_mutex);
  eraseLiveLine();
  write(m_err, line + u'\n');
  drawLiveLine();
}

void Console::ask(const QString& text) {
  {
    const std::lock_guard lock(m_mutex);
    eraseLiveLine();
    write(m_err, text);
  }
  m_errWriter->waitUntilWritten();  // seen before the answer is read
}

void Console::setLiveLine(const QString& text) {
  if (!m_liveLineAllowed) return;
  const std::lock_guard lock(m_mutex);
  // One character short of the width: a line that fills it would wrap on some terminals, and a
  // wrapped line cannot be erased with a carriage return.
  m_liveLine = text.left(terminalColumns() - 1);
  eraseLiveLine();
  drawLiveLine();
}

void Console::keepLiveLine() {
  const std::lock_guard lock(m_mutex);
  if (m_liveLineShown) write(m_out, QStringLiteral("\n"));
  m_liveLineShown = false;
  m_liveLine.clear();
}

bool Console::finish() {
  if (std::exchange(m_finished, true)) return m_outWritten;
  OutputWriter& outWriter = m_outWriter ? *m_outWriter : *m_errWriter;
  m_errWriter->waitUntilWritten();
  // Nothing is written any more, so the count is final, and the errors need not wait for a
  // reader of the results that may never read.
  if (const std::size_t dropped =
          outWriter.droppedBytes() + (m_outWriter ? m_errWriter->droppedBytes() : 0))
    write(m_err, UpdateCommand::tr(
                     "zorvaflash-update: %n byte(s) of output were dropped: the reader did not "
                     "keep up.",
                     nullptr, static_cast<int>(std::min<std::size_t>(dropped, INT_MAX))) +
                     u'\n');
  m_errWriter->waitUntilWritten();
  outWriter.waitUntilWritten();
  const int failure = outWriter.failure(m_out);
  // A reader that went away is not worth a word; a closed or full output is an error.
  if (failure != 0 && failure != EPIPE) {
    write(m_err, UpdateCommand::tr("zorvaflash-update: the output could not be "
                                   "written: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(failure))) +
                     u'\n');
    m_errWriter->waitUntilWritten();
    m_outWritten = false;
  }
  return m_outWritten;
}

void Console::write(int fd, const QString& text) {
  OutputWriter& writer = fd == m_out && m_outWriter ? *m_outWriter : *m_errWriter;
  writer.write(fd, text.toLocal8Bit());
}

void Console::eraseLiveLine() {
  if (m_liveLineShown) write(m_out, kEraseLine);
  m_liveLineShown = false;
}

void Console::drawLiveLine() {
  if (m_liveLine.isEmpty()) return;
  write(m_out, m_liveLine);
  m_liveLineShown = true;
}

Console::MessageRoute::MessageRoute(Console& console) {
  s_messageConsole = &console;
  qInstallMessageHandler(routeMessage);
}

Console::MessageRoute::~MessageRoute() {
  qInstallMessageHandler(nullptr);
  s_messageConsole = nullptr;
}
