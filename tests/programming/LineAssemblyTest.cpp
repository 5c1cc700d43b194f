// Output pieces through the callback into log lines: line assembly and what is not shown.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "VectorLog.h"
#include "mocks/QtPrinters.h"
#include "programming/ProgramThread.h"
#include "programming/ProgressLog.h"

namespace {

// A worker that is never started: it only stands for the current worker.
class IdleWorker : public TProgramThread {
 public:
  IdleWorker() : TProgramThread(QString(), 0) {}

 protected:
  void ProgramBlocking() override {}
};

class CurrentWorker {
 public:
  CurrentWorker() { CurrentProgramThread = &m_worker; }
  ~CurrentWorker() { CurrentProgramThread = nullptr; }

 private:
  IdleWorker m_worker;
};

struct AssemblyCase {
  const char* name;
  QStringList before;
  bool openBefore;
  std::vector<const char*> pieces;  // null stands for a null pointer from the library
  QStringList after;
  bool openAfter;
};

void PrintTo(const AssemblyCase& c, std::ostream* os) { *os << c.name; }

class LineAssembly : public testing::TestWithParam<AssemblyCase> {};

TEST_P(LineAssembly, PiecesBecomeLogLines) {
  const AssemblyCase& c = GetParam();
  VectorLog log(c.before);
  PartialLine = c.openBefore;
  CurrentWorker current;

  for (const char* piece : c.pieces) PrintfCallback(piece);

  EXPECT_EQ(log.lines, c.after);
  EXPECT_EQ(PartialLine, c.openAfter);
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
                    AssemblyCase{"NullAndEmptyPiecesChangeNothing",
                                 {QStringLiteral("x")},
                                 true,
                                 {nullptr, ""},
                                 {QStringLiteral("x")},
                                 true},
                    AssemblyCase{"OpenLineWithEmptiedLogStartsNewLine",
                                 {},
                                 true,
                                 {"a", "b\n"},
                                 {QStringLiteral("ab")},
                                 false},
                    AssemblyCase{"EightBitTextIsDecoded",
                                 {},
                                 false,
                                 {"caf\xc3\xa9 \xe2\x9c\x93\n"},
                                 {QStringLiteral("caf\u00e9 \u2713")},
                                 false}),
    [](const testing::TestParamInfo<AssemblyCase>& info) { return std::string(info.param.name); });

TEST(PrintfCallback, OutputWithoutCurrentWorkerIsNotShown) {
  VectorLog log({QStringLiteral("kept")});
  PartialLine = true;
  ASSERT_EQ(CurrentProgramThread.load(), nullptr);

  PrintfCallback("identity read\n");

  EXPECT_EQ(PrintfText, QStringLiteral("identity read\n"));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("kept")});
  EXPECT_TRUE(PartialLine);
}

TEST(PrintfCallback, NullTextKeepsLatestPiece) {
  VectorLog log;
  CurrentWorker current;
  PrintfCallback("latest");

  PrintfCallback(nullptr);

  EXPECT_EQ(PrintfText, QStringLiteral("latest"));
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("latest")});
}

}  // namespace
