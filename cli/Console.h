// Lines for standard output and standard error, and on a terminal one live line below them
// that is redrawn in place; safe to use from any thread, and never blocked by a reader.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include <unistd.h>

class OutputWriter;

class Console {
 public:
  // `liveLine`: standard output is a terminal that can redraw a line in place. When it is a
  // terminal (of any kind), both streams share one writer, so that the terminal shows them in
  // order; otherwise each has its own, so that a reader of standard output that stalls does not
  // hold up the errors.
  explicit Console(bool liveLine, int outFd = STDOUT_FILENO, int errFd = STDERR_FILENO);
  // Waits as finish() does.
  ~Console();

  // A result, on standard output.
  void out(const QString& line);
  // Results, on standard output: handed on in pieces of up to kPieceBytes, few writes for many
  // lines, and never more at once than the writer's queue holds.
  void out(const QStringList& lines);
  static constexpr qsizetype kPieceBytes = 64 * 1024;
  // An error, a warning or a question, on standard error.
  void err(const QString& line);
  void err(const QStringList& lines);
  // Text that ends without a line break, on standard error: a question. Returns once it is
  // written.
  void ask(const QString& text);

  bool hasLiveLine() const { return m_liveLineAllowed; }
  // Shows `text` as the live line, cut to the terminal's width; nothing without a terminal.
  void setLiveLine(const QString& text);
  // The live line stays as it is and becomes an ordinary line.
  void keepLiveLine();

  // At the end: says on standard error what output was dropped or could not be written, and
  // waits until the readers have taken the rest. A reader that never reads keeps it waiting
  // until a termination signal ends the process. False when standard output could not be
  // written (a reader that went away does not count: the run went on without it).
  bool finish();

  // Qt's messages (warnings, the --verbose trace) go to standard error through here while the
  // guard lives.
  class MessageRoute {
   public:
    explicit MessageRoute(Console& console);
    ~MessageRoute();
    MessageRoute(const MessageRoute&) = delete;
    MessageRoute& operator=(const MessageRoute&) = delete;
  };

 private:
  void write(int fd, const QString& text);
  // Each piece of `lines` to `print`.
  template <typename Print>
  static void inPieces(const QStringList& lines, Print print);
  void eraseLiveLine();
  void drawLiveLine();

  const bool m_liveLineAllowed;
  const int m_out;
  const int m_err;
  std::unique_ptr<OutputWriter> m_errWriter;
  std::unique_ptr<OutputWriter> m_outWriter;  // null: standard output shares m_errWriter
  std::recursive_mutex m_mutex;
  QString m_liveLine;
  bool m_liveLineShown = false;
  bool m_finished = false;
  bool m_outWritten = true;
};
