// Fuzzes the log's line assembly and its display with random pieces, flushes and partial
// writes: the log holds the lines as received, shows each as a terminal would, in blocks of
// bounded length, and counts and reads like a plain list of the same lines.
#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "app/PlainTextLog.h"
#include "platform/PlainTextBlocks.h"
#include "programming/ProgressLog.h"

namespace {

// The plain list of lines that the log must match.
class ListLog : public LogLines {
 public:
  int count() const override { return static_cast<int>(lines.size()); }
  QString lastLine() const override { return lines.last(); }
  void extendLastLine(QStringView text) override { lines.last() += text; }
  void appendLine(const QString& line) override { lines.append(line); }
  QStringList lines;
};

// A line as a terminal shows it: a CR goes back to its start, later text overwrites.
QString shown(const QString& line) {
  QString screen;
  qsizetype column = 0;
  for (const QChar c : line) {
    if (c == u'\r') {
      column = 0;
      continue;
    }
    if (column < screen.size())
      screen[column] = c;
    else
      screen += c;
    ++column;
  }
  return withoutBreaks(screen);
}

const char16_t kAlphabet[] = {u'a',      u'b',      u'\r',     u'\n', u'\u2028',
                              u'\u2029', u'\u00e9', u'\uFDD0', u' '};

// One application and one editor for every input, as in the program; each input starts from an
// empty editor and a new log over it.
QPlainTextEdit* g_edit = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(*argc, *argv);
  static QPlainTextEdit edit;
  edit.resize(800, 400);
  g_edit = &edit;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  QPlainTextEdit& edit = *g_edit;
  edit.clear();
  PlainTextLog log(&edit);
  ListLog reference;
  // A bounded number of steps keeps each run short enough for thousands of runs.
  for (int step = 0; step < 48 && !input.empty(); ++step) {
    switch (input.below(8)) {
      case 0:
        log.flush();
        break;
      case 1:
        log.writeSome(QDeadlineTimer(0));  // one slice
        break;
      default: {
        // A piece of up to 64 characters, or one repeated past a block's length.
        QString piece;
        const size_t length = input.below(64);
        for (size_t i = 0; i < length && !input.empty(); ++i)
          piece += QChar(kAlphabet[input.below(std::size(kAlphabet))]);
        if (!piece.isEmpty() && input.below(16) == 0)
          piece = piece.repeated(1 + kMaxBlockChars / piece.size());
        log.appendOutput(piece);
        reference.appendOutput(piece);
        FUZZ_CHECK(log.count() == reference.count());
        FUZZ_CHECK(reference.lines.isEmpty() || log.lastLine() == reference.lines.last());
      }
    }
  }
  FUZZ_CHECK(log.outputLineOpen() == reference.outputLineOpen());
  QString received, screen;
  for (const QString& line : reference.lines) {
    received += line + u'\n';
    screen += shown(line) + u'\n';
  }
  FUZZ_CHECK(log.text() == received);
  FUZZ_CHECK(log.count() == reference.count());
  QString document;
  for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
    FUZZ_CHECK(block.length() - 1 <= kMaxBlockChars);
    document += block.text();
    // The blocks of one line are joined; a line ends where the next one starts.
    const QTextBlock next = block.next();
    if (next.isValid() && !(next.length() > 1 && block.length() - 1 == kMaxBlockChars &&
                            document.size() < screen.size() && screen[document.size()] != u'\n'))
      document += u'\n';
  }
  FUZZ_CHECK(document == screen);
  return 0;
}
