// The log under long lines and redrawn counters: the longest time the event loop is held while
// the pieces stream in, and the total time until all is shown, against a plain append of the
// same pieces to a bare editor.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/PlainTextLog.h"
#include "platform/PlainTextBlocks.h"
#include "programming/ProgressLog.h"

namespace {

struct Figures {
  qint64 totalMs = 0;
  qint64 longestStallMs = 0;
};

// Feeds one piece per turn of the event loop, as the hand-over from the worker does, and
// measures until the editor has not changed for a while.
Figures feed(QApplication& application, QPlainTextEdit& edit, const QStringList& pieces,
             const std::function<void(const QString&)>& append) {
  constexpr qint64 kQuietMs = 300;
  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 lastChange = 0;
  Figures figures;
  const auto change = QObject::connect(edit.document(), &QTextDocument::contentsChanged,
                                       [&] { lastChange = clock.elapsed(); });
  qsizetype next = 0;
  QTimer feeder;
  feeder.setInterval(0);
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    if (next == pieces.size()) return feeder.stop();
    append(pieces[next++]);
  });
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    figures.longestStallMs = std::max(figures.longestStallMs, now - lastTick);
    lastTick = now;
    if (next == pieces.size() && now - lastChange > kQuietMs) application.quit();
  });
  clock.start();
  feeder.start();
  tick.start();
  application.exec();
  QObject::disconnect(change);
  figures.totalMs = lastChange;
  return figures;
}

struct Case {
  const char* name;
  QStringList pieces;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  QStringList counter;
  for (int i = 1; i <= 20000; ++i)
    counter << QStringLiteral("Writing block %1 of 20000...\r").arg(i, 5);
  const Case cases[] = {
      {"one 1 MiB piece", {QString(1024 * 1024, u'x')}},
      {"1 MiB in 4 KiB pieces", QStringList(256, QString(4096, u'x'))},
      {"20,000 CR updates", counter},
  };

  std::printf("%-24s %12s %12s %12s %12s %8s\n", "case", "log total", "log stall", "plain total",
              "plain stall", "ratio");
  for (const Case& c : cases) {
    QWidget window;
    window.resize(640, 400);
    QPlainTextEdit edit(&window);
    edit.resize(640, 400);
    PlainTextLog log(&edit);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const Figures ours =
        feed(application, edit, c.pieces, [&](const QString& piece) { log.appendOutput(piece); });

    QWidget plainWindow;
    plainWindow.resize(640, 400);
    QPlainTextEdit plain(&plainWindow);
    plain.resize(640, 400);
    plainWindow.show();
    (void)QTest::qWaitForWindowExposed(&plainWindow);
    // The same characters in lines the editor lays out quickly: a bare editor given one line
    // of a megabyte would not finish in minutes.
    qsizetype column = 0;
    const Figures reference = feed(application, plain, c.pieces, [&](const QString& piece) {
      QString text;
      for (const QChar ch : piece) {
        if (column == kMaxBlockChars || ch == u'\r') {
          text += u'\n';
          column = 0;
        }
        if (ch != u'\r') {
          text += ch;
          ++column;
        }
      }
      QTextCursor end(plain.document());
      end.movePosition(QTextCursor::End);
      end.insertText(text);
    });
    std::printf("%-24s %9lld ms %9lld ms %9lld ms %9lld ms %8.2f\n", c.name, ours.totalMs,
                ours.longestStallMs, reference.totalMs, reference.longestStallMs,
                reference.totalMs > 0 ? double(ours.totalMs) / double(reference.totalMs) : 0.0);
  }
  return 0;
}
