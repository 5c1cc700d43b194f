// The output decoder, with each text cut into two pieces at every position and into single
// bytes: what comes out is the same as for the whole text.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "mocks/QtPrinters.h"
#include "programming/OutputDecoder.h"

namespace {

// The bytes come from C string literals, which QByteArray reads up to the first zero, so a case
// with a zero byte inside would need an explicit length.
struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

// GoogleTest finds this through the argument's namespace and prints the short name instead of a
// raw dump of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class OutputDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(OutputDecoding, EverySplitGivesTheTextOfTheWhole) {
  const DecodeCase& c = GetParam();
  // The bound is inclusive, so the first and the last cut hand over an empty piece. The four bytes
  // of "a\xc3\xa9z" give five cuts, and cut 2 parts c3 from a9.
  for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
    OutputDecoder decoder;
    QString text = decoder.decode(c.bytes.first(cut));
    text += decoder.decode(c.bytes.sliced(cut));
    // A sequence still open at the end shows up only here: "ab\xe2\x82" gets its U+FFFD from
    // finish(), wherever the cut was.
    text += decoder.finish();
    EXPECT_EQ(text, c.text) << "cut after byte " << cut;
  }
  OutputDecoder decoder;
  QString text;
  for (const char byte : c.bytes) text += decoder.decode(QByteArrayView(&byte, 1));
  EXPECT_EQ(text + decoder.finish(), c.text) << "byte by byte";
}

// Literals are split after an escape when the next letter is a hex digit: "\xbfA" would read as
// one escape. The number of U+FFFD follows how far a sequence was valid: e2 82 is a good start and
// becomes one, while in e0 80 af the 80 may not follow e0, so each of the three bytes becomes one.
INSTANTIATE_TEST_SUITE_P(
    Texts, OutputDecoding,
    testing::Values(
        DecodeCase{"TwoByteCharacter", "a\xc3\xa9z", QStringLiteral("a\u00e9z")},
        DecodeCase{"ThreeByteCharacter", "x\xe2\x82\xacy", QStringLiteral("x\u20acy")},
        DecodeCase{"FourByteCharacter", "a\xf0\x9d\x84\x9ez", QStringLiteral("a\U0001D11Ez")},
        DecodeCase{"ByteOrderMarkIsKept",
                   "\xef\xbb\xbf"
                   "A",
                   QStringLiteral("\uFEFFA")},
        // A broken sequence is one replacement, and the byte that broke it is kept.
        DecodeCase{"ThreeByteBrokenByAscii", "x\xe2\x82yz", QStringLiteral("x\uFFFDyz")},
        DecodeCase{"TwoByteBrokenByAscii", "\xc3(b", QStringLiteral("\uFFFD(b")},
        DecodeCase{"FourByteBrokenByAscii", "\xf0\x9d\x84z", QStringLiteral("\uFFFDz")},
        DecodeCase{"BrokenByAnotherLead", "\xe2\x82\xc3\xa9", QStringLiteral("\uFFFD\u00e9")},
        DecodeCase{"LoneContinuation",
                   "\x80"
                   "a",
                   QStringLiteral("\uFFFDa")},
        DecodeCase{"Latin1Byte", "caf\xe9 ok", QStringLiteral("caf\uFFFD ok")},
        DecodeCase{"NeverAByte",
                   "\xff\xfe"
                   "a",
                   QStringLiteral("\uFFFD\uFFFDa")},
        DecodeCase{"Overlong",
                   "\xc0\xaf"
                   "a",
                   QStringLiteral("\uFFFD\uFFFDa")},
        DecodeCase{"OverlongThreeByte",
                   "\xe0\x80\xaf"
                   "a",
                   QStringLiteral("\uFFFD\uFFFD\uFFFDa")},
        DecodeCase{"Surrogate",
                   "\xed\xa0\x80"
                   "a",
                   QStringLiteral("\uFFFD\uFFFD\uFFFDa")},
        DecodeCase{"BeyondUnicode",
                   "\xf4\x90\x80\x80"
                   "a",
                   QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFDa")},
        DecodeCase{"UnfinishedAtTheEnd", "ab\xe2\x82", QStringLiteral("ab\uFFFD")}),
    [](const auto& info) { return std::string(info.param.name); });

// What waits for the next piece is not shown early, and finish() ends the wait.
TEST(OutputDecoder, HoldsAnUnfinishedCharacterUntilItsRestOrTheEnd) {
  OutputDecoder decoder;
  EXPECT_EQ(decoder.decode("ok \xe2\x82"), QStringLiteral("ok "));
  // The single byte ac completes the e2 82 of the call before to U+20AC, and the full stop follows
  // in the same result.
  EXPECT_EQ(decoder.decode("\xac."), QStringLiteral("\u20ac."));
  EXPECT_EQ(decoder.finish(), QString());
  EXPECT_EQ(decoder.decode("\xf0\x9d"), QString());
  EXPECT_EQ(decoder.finish(), QStringLiteral("\uFFFD"));
  EXPECT_EQ(decoder.decode("a"), QStringLiteral("a"));  // nothing of before is left
}

}  // namespace
