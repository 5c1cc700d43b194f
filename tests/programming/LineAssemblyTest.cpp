// Pieces of output into log lines, and which output the callback hands over at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "VectorLog.h"
#include "mocks/QtPrinters.h"
#include "programming/ProgressLog.h"

namespace {

struct AssemblyCase {
  const char* name;
  QStringList before;
  bool openBefore;
  std::vector<const char*> pieces;
  QStringList after;
  bool openAfter;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) { *os << c.name; }

class LineAssembly : public testing::TestWithParam<AssemblyCase> {};

TEST_P(LineAssembly, PiecesBecomeLogLines) {
  const AssemblyCase& c = GetParam();
  VectorLog log;
  // Output that did not end its line leaves the log open, whatever the user then made of it.
  if (c.openBefore) log.appendOutput(u"earlier");
  log.lines = c.before;
  ASSERT_EQ(log.outputLineOpen(), c.openBefore);

  for (const char* piece : c.pieces) log.appendOutput(QString::fromUtf8(piece));

  EXPECT_EQ(log.lines, c.after);
  EXPECT_EQ(log.outputLineOpen(), c.openAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, LineAssembly,
    testing::Values(AssemblyCase{"OpenLineClosedByLaterPiece",
                                 {},
                                 false,
                                 {"Writing", " ok\n"},
                                 {QStringLiteral("Writing ok")},
                                 false},
                    AssemblyCase{"TwoLinesInOnePieceAfterEarlierLines",
                                 {QStringLiteral("old")},
                                 false,
                                 {"a\nb\n"},
                                 {QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b")},
                                 false},
                    AssemblyCase{"LoneLineFeedAppendsEmptyLine",
                                 {QStringLiteral("x")},
                                 false,
                                 {"\n"},
                                 {QStringLiteral("x"), QString()},
                                 false},
                    AssemblyCase{"LoneLineFeedClosesOpenLine",
                                 {QStringLiteral("x")},
                                 true,
                                 {"\n"},
                                 {QStringLiteral("x")},
                                 false},
                    AssemblyCase{"TwoLineFeedsInARowGiveEmptyLine",
                                 {},
                                 false,
                                 {"a\n\nb\n"},
                                 {QStringLiteral("a"), QString(), QStringLiteral("b")},
                                 false},
                    AssemblyCase{"CarriageReturnStaysInLine",
                                 {},
                                 false,
                                 {"a\r\n", "50%\r60%\r"},
                                 {QStringLiteral("a\r"), QStringLiteral("50%\r60%\r")},
                                 true},
                    AssemblyCase{"OrdinaryTextContinuesOpenLine",
                                 {QStringLiteral("ab")},
                                 true,
                                 {"cd"},
                                 {QStringLiteral("abcd")},
                                 true},
                    AssemblyCase{"PieceClosesAddsAndLeavesOpen",
                                 {QStringLiteral("x")},
                                 true,
                                 {"y\nz\nw"},
                                 {QStringLiteral("xy"), QStringLiteral("z"), QStringLiteral("w")},
                                 true},
                    AssemblyCase{"EmptyPieceChangesNothing",
                                 {QStringLiteral("x")},
                                 true,
                                 {""},
                                 {QStringLiteral("x")},
                                 true},
                    AssemblyCase{"OpenLineWithEmptiedLogStartsNewLine",
                                 {},
                                 true,
                                 {"a", "b\n"},
                                 {QStringLiteral("ab")},
                                 false}),
    [](const testing::TestParamInfo<AssemblyCase>& info) { return std::string(info.param.name); });

// Records what reaches it, and on which thread.
class RecordingReceiver : public OutputReceiver {
 public:
  RecordingReceiver() { setOutputReceiver(this); }
  ~RecordingReceiver() override { setOutputReceiver(nullptr); }
  void thread_display_string(const QByteArray& piece) override {
    pieces.push_back(piece);
    onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  std::vector<QByteArray> pieces;
  bool onUiThread = true;
};

// Calls the callback on a thread of its own, as a library does, while the UI thread handles
// the hand-over.
void printFromLibraryThread(const std::vector<const char*>& pieces) {
  std::atomic<bool> done{false};
  std::thread library([&] {
    for (const char* piece : pieces) PrintfCallback(piece);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  library.join();
}

TEST(PrintfCallback, HandsLibraryThreadOutputToTheUiThreadAndDropsNullText) {
  RecordingReceiver receiver;
  printFromLibraryThread({"Writing", nullptr, " ok\n"});
  EXPECT_EQ(receiver.pieces, (std::vector<QByteArray>{"Writing", " ok\n"}));
  EXPECT_TRUE(receiver.onUiThread);
}

// Matching and restart print on the UI thread; output between calls has no receiver.
TEST(PrintfCallback, OutputOnTheUiThreadOrWithoutReceiverIsNotShown) {
  {
    RecordingReceiver receiver;
    PrintfCallback("identity read\n");
    EXPECT_TRUE(receiver.pieces.empty());
  }
  printFromLibraryThread({"after the call\n"});  // no receiver: dropped, nothing to crash on
}

// Ends the programming call (clears the receiver) when the UI thread is about to take a piece:
// the call ended between the library's printing and the UI thread's taking.
class CallEnder : public QObject {
 public:
  int ended = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) {
      setOutputReceiver(nullptr);
      ++ended;
    }
    return false;
  }
};

// A library thread that prints after the programming call has returned finds no receiver, and
// what it printed is dropped, rather than handed to a receiver remembered from before.
TEST(PrintfCallback, LateOutputOfALibraryThreadIsDropped) {
  RecordingReceiver receiver;
  CallEnder ender;
  QCoreApplication::instance()->installEventFilter(&ender);
  printFromLibraryThread({"late piece\n"});
  QCoreApplication::instance()->removeEventFilter(&ender);

  EXPECT_GE(ender.ended, 1);  // the piece was posted while the call still went on
  EXPECT_TRUE(receiver.pieces.empty());
}

}  // namespace
