// The readme loader: how bytes become lines, and the message line on any read failure.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include "app/TextFileLoader.h"
#include "mocks/QtPrinters.h"

namespace {

QStringList load(const QString& fileName) {
  QStringList lines;
  LoadTextFile(fileName, [&lines](const QString& line) { lines << line; });
  return lines;
}

QString message(const QString& fileName) {
  return QStringLiteral("No instructions were found - cannot find ") + fileName;
}

struct LineCase {
  const char* name;
  QByteArray bytes;
  QStringList lines;
};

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
    if (m_served) return -1;
    m_served = true;
    const qint64 n = std::min<qint64>(maxSize, m_bytes.size());
    std::memcpy(data, m_bytes.constData(), static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_bytes;
  bool m_served = false;
};

// The lines completed before a failed read stay, the unfinished one is dropped, and the message
// line follows them.
TEST(TextFileErrors, KeepTheLinesReadBeforeAFailedRead) {
  FailingDevice device("first\r\nsecond\nunfinish");
  QStringList lines;
  LoadTextFile(device, QStringLiteral("readme.txt"),
               [&lines](const QString& line) { lines << line; });
  EXPECT_EQ(lines, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                message(QStringLiteral("readme.txt"))}));
}

}  // namespace
