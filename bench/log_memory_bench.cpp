// Bench-only: the memory the log holds for output redrawn with carriage returns, against a bare
// editor showing the same text. One process per figure: `log_memory_bench log|plain [MiB
// [redraws per line [paced]]]` prints the resident memory the text added once all of it is
// shown. "paced": the event loop turns after every piece, as in the window, and the log writes
// what came at its own pace (once a frame) rather than being flushed after every piece.
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <malloc.h>
#include <cstdio>
#include <cstring>

#include "app/PlainTextLog.h"

namespace {

double residentMiB() {
  malloc_trim(0);
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// A device's progress as a programming tool prints it: each block's line redrawn with a
// carriage return as its count grows, and ended by a line feed.
int g_redraws = 20;
QString lineOf(int block) {
  QString line;
  for (int step = 1; step <= g_redraws; ++step)
    line += QStringLiteral("Writing block %1: %2 of %3 bytes\r")
                .arg(block)
                .arg(step * 256)
                .arg(g_redraws * 256);
  return line + u'\n';
}
// What a terminal shows of it: the last redraw.
QString shownLineOf(int block) {
  return QStringLiteral("Writing block %1: %2 of %2 bytes\n").arg(block).arg(g_redraws * 256);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const bool ours = argc > 1 && std::strcmp(argv[1], "log") == 0;
  const qsizetype total = (argc > 2 ? std::atoi(argv[2]) : 64) * qsizetype{1024 * 1024};
  if (argc > 3) g_redraws = std::atoi(argv[3]);
  const bool paced = argc > 4 && std::strcmp(argv[4], "paced") == 0;
  QWidget window;
  window.resize(640, 400);
  QPlainTextEdit edit(&window);
  edit.resize(640, 400);
  PlainTextLog log(&edit);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  QApplication::processEvents();
  const double before = residentMiB();

  qsizetype received = 0;
  QCryptographicHash receivedHash(QCryptographicHash::Sha256);
  QString pieces;
  QTextCursor end(edit.document());
  for (int block = 0; received < total; ++block) {
    const QString line = ours ? lineOf(block) : shownLineOf(block);
    const QString receivedLine = lineOf(block);
    received += receivedLine.size();
    receivedHash.addData(QByteArrayView(reinterpret_cast<const char*>(receivedLine.constData()),
                                        receivedLine.size() * qsizetype{sizeof(QChar)}));
    pieces += line;
    if (pieces.size() < 4096) continue;
    if (ours) {
      log.appendOutput(pieces);
      if (!paced) log.flush();
    } else {
      end.movePosition(QTextCursor::End);
      end.insertText(pieces);
    }
    if (paced) QApplication::processEvents();
    pieces.clear();
  }
  if (ours) {
    log.appendOutput(pieces);
    log.flush();
  } else {
    end.insertText(pieces);
  }
  QApplication::processEvents();
  const double after = residentMiB();
  const double heap = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
  std::printf(
      "%s: %.1f MiB of output, %d redraws a line, %d lines, +%.1f MiB resident, %.1f MiB heap "
      "in use\n",
      ours ? "log" : "bare editor", double(received) / (1024.0 * 1024.0), g_redraws,
      edit.document()->blockCount(), after - before, heap);
  if (ours) {
    // What saving gives: every line as received.
    const QString saved = log.text();
    const bool same =
        QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(saved.constData()),
                                                saved.size() * qsizetype{sizeof(QChar)}),
                                 QCryptographicHash::Sha256) == receivedHash.result();
    std::printf("saved text %s as received\n", same ? "is" : "is NOT");
    if (!same) return 1;
  }
  return 0;
}
