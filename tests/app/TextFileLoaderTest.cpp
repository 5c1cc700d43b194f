// The readme loader: how bytes become lines, and the message line on any read failure.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "app/ReadmeText.h"
#include "app/TextFileLoader.h"
#include "mocks/QtPrinters.h"
#include "platform/PlainTextBlocks.h"

namespace {

// Collects whole lines from the pieces the reader passes on.
struct Lines {
  void operator()(const QString& text, bool ends) {
    if (open)
      list.last() += text;
    else
      list << text;
    open = !ends;
  }
  QStringList list;
  bool open = false;
};

QStringList load(const QString& fileName) {
  Lines lines;
  LoadTextFile(fileName, std::ref(lines));
  return lines.list;
}

QString message(const QString& fileName) {
  return QStringLiteral("No instructions were found - cannot find ") + fileName;
}

struct LineCase {
  const char* name;
  QByteArray bytes;
  QStringList lines;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextLines : public testing::TestWithParam<LineCase> {
 protected:
  QTemporaryDir dir;
};

TEST_P(TextLines, FollowTheLineRules) {
  const QString path = dir.filePath(QStringLiteral("readme.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().bytes);
  file.close();
  EXPECT_EQ(load(path), GetParam().lines);
}

QStringList lines(std::initializer_list<const char16_t*> texts) {
  QStringList list;
  for (const char16_t* t : texts) list << QStringView(t).toString();  // keeps a leading U+FEFF
  return list;
}

// Lines that straddle the 64 KiB reading chunks.
const QByteArray kLongLine(70000, 'x');
const QByteArray kCrAtChunkEnd = QByteArray(65535, 'y') + "\r\nz";

INSTANTIATE_TEST_SUITE_P(
    Table, TextLines,
    testing::Values(
        LineCase{"Empty", "", {}},
        LineCase{"LineFeeds", "one\ntwo\nthree\n", lines({u"one", u"two", u"three"})},
        LineCase{"CrLf", "one\r\ntwo\r\nthree\r\n", lines({u"one", u"two", u"three"})},
        LineCase{"LastLineWithoutEnd", "one\ntwo\r\nthree", lines({u"one", u"two", u"three"})},
        LineCase{"EmptyLinesInside", "\na\n\n\nb\n", lines({u"", u"a", u"", u"", u"b"})},
        LineCase{"OnlyALineEnd", "\r\n", lines({u""})},
        LineCase{"LoneCrIsDropped", "a\rb\n\rc\r\r\nd\r", lines({u"ab", u"c", u"d"})},
        LineCase{"LoneCrAsLastLine", "a\n\r", lines({u"a", u""})},
        LineCase{"CtrlZEndsTheText", QByteArray("one\ntw") + '\x1a' + "o\nthree\n",
                 lines({u"one", u"tw"})},
        LineCase{"CtrlZAfterLineEnd", QByteArray("one\n") + '\x1a' + "\n", lines({u"one"})},
        LineCase{"CtrlZFirst", QByteArray(1, '\x1a') + "text", {}},
        LineCase{"ZeroByteIsKept", QByteArray("a\0b\n", 4),
                 QStringList{QStringView(u"a\0b", 3).toString()}},
        LineCase{"ByteOrderMarkIsKept",
                 "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                 "e\n",
                 lines({u"\uFEFFGr\u00FC\u00DFe"})},
        LineCase{"InvalidBytes", "a\xFF\n", lines({u"a\uFFFD"})},
        LineCase{"LongerThanAChunk",
                 kLongLine + "\nend",
                 {QString::fromLatin1(kLongLine), QStringLiteral("end")}},
        LineCase{"CrLfAcrossChunks", kCrAtChunkEnd, {QString(65535, u'y'), QStringLiteral("z")}},
        LineCase{"CtrlZInALaterChunk",
                 kLongLine + "\nab" + '\x1a' + "cd",
                 {QString::fromLatin1(kLongLine), QStringLiteral("ab")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever keeps the file from being read, one message line names it as it was passed.
TEST(TextFileErrors, GiveOneMessageLineNamingTheFileAsPassed) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("readme.txt")));
  const QString cases[] = {
      QStringLiteral("readme.txt-that-does-not-exist"),
      dir.filePath(QStringLiteral("no-such-folder/readme.txt")),
      dir.filePath(QStringLiteral("readme.txt")),  // a folder: opening fails even for root
      QStringLiteral("/proc/self/mem"),            // opens, but the first read fails
  };
  for (const QString& name : cases) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(load(name), QStringList{message(name)});
  }
}

// Serves its bytes, then fails every later read.
class FailingDevice : public QIODevice {
 public:
  explicit FailingDevice(QByteArray bytes) : m_bytes(std::move(bytes)) {}

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (m_at == m_bytes.size()) return -1;
    const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_at);
    std::memcpy(data, m_bytes.constData() + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_bytes;
  qsizetype m_at = 0;
};

// The lines completed before a failed read stay, the unfinished one is dropped, and the message
// line follows them.
TEST(TextFileErrors, KeepTheLinesReadBeforeAFailedRead) {
  Lines lines;
  TextFileReading reading(std::make_unique<FailingDevice>("first\r\nsecond\nunfinish"),
                          QStringLiteral("readme.txt"), std::ref(lines));
  while (reading.readMore(1024)) {
  }
  EXPECT_EQ(lines.list, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                     message(QStringLiteral("readme.txt"))}));
}

// Only a regular file is read, and opening never waits: anything else is "not found" at once.
TEST(TextFileErrors, OnlyARegularFileIsRead) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = dir.filePath(QStringLiteral("zero.txt"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  for (const QString& name : {fifo, device}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(load(name), QStringList{message(name)});
  }
}

// Of a larger file, the first part is shown and then one line says that the rest is not.
TEST(TextFileSize, ARegularFileIsShownUpToTheCap) {
  const QByteArray line = "0123456789abcde\n";
  const qint64 lines = TextFileReading::kMaxBytes / line.size();
  struct Case {
    const char* name;
    QByteArray tail;
    bool restNotShown;
  };
  const Case cases[] = {
      {"ExactlyTheCap", "", false},
      {"CtrlZAfterTheCap", "\x1a more", false},
      {"MoreAfterTheCap", "more\n", true},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("readme.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (qint64 i = 0; i < lines; ++i) file.write(line);
    file.write(c.tail);
    file.close();

    const QStringList shown = load(path);
    ASSERT_EQ(shown.size(), lines + (c.restNotShown ? 1 : 0));
    EXPECT_EQ(shown[lines - 1], QStringLiteral("0123456789abcde"));
    if (c.restNotShown) {
      EXPECT_EQ(shown.last(),
                QStringLiteral("The rest of %1 is not shown: it is larger than 16 MiB.").arg(path));
    }
  }
}

// A long line comes in pieces of bounded size that make up the line exactly, with no
// character cut in two.
TEST(TextLineReader, PassesALongLineOnInPiecesThatMakeItUp) {
  QByteArray bytes = "x";
  for (int i = 0; i < 50000; ++i) bytes += "\xC3\xA9\xE2\x9C\x93";  // é and ✓
  QStringList pieces;
  int endedPieces = 0;
  TextLineReader reader([&](const QString& text, bool ends) {
    pieces << text;
    endedPieces += ends ? 1 : 0;
  });
  for (qsizetype at = 0; at < bytes.size(); at += 7000)
    reader.feed(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(7000, bytes.size() - at)));
  reader.feed("\r\n");
  reader.finish();

  EXPECT_GT(pieces.size(), 2);
  EXPECT_EQ(endedPieces, 1);
  for (const QString& piece : pieces) EXPECT_LE(piece.toUtf8().size(), TextLineReader::kPieceBytes);
  EXPECT_EQ(pieces.join(QString()), QString::fromUtf8(bytes));
}

// A read that fails after part of a long line was passed on ends that line before the message.
TEST(TextFileErrors, AFailedReadEndsAPartlyShownLine) {
  Lines lines;
  TextFileReading reading(std::make_unique<FailingDevice>(QByteArray(100000, 'x')),
                          QStringLiteral("readme.txt"), std::ref(lines));
  while (reading.readMore(200000)) {
  }
  ASSERT_EQ(lines.list.size(), 2);
  EXPECT_EQ(lines.list.last(), message(QStringLiteral("readme.txt")));
}

// The readme box gets one block per line: no character of a line breaks it, and a line too
// long to lay out quickly is held in several blocks.
TEST(ReadmeText, OneBlockPerLineAndLongLinesInBoundedBlocks) {
  ReadmeText text;
  text.add(QString(), true);  // a first empty line is kept
  text.add(QStringLiteral("a\u2028b\u2029c"), true);
  EXPECT_EQ(text.take(), QStringLiteral("\na\uFFFDb\uFFFDc"));

  text.add(QString(kMaxBlockChars - 1, u'x'), false);
  text.add(QStringLiteral("yz"), false);
  text.add(QString(kMaxBlockChars, u'w'), true);
  text.add(QStringLiteral("next"), true);
  EXPECT_EQ(text.take(), u'\n' + QString(kMaxBlockChars - 1, u'x') + u"y\nz" +
                             QString(kMaxBlockChars - 1, u'w') + u'\n' + u'w' + u"\nnext");
}

}  // namespace
