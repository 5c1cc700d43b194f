// The 8-bit conversion pair: invalid bytes become U+FFFD, a byte-order mark stays a character.
#include <gtest/gtest.h>

#include "mocks/QtPrinters.h"
#include "platform/AnsiText.h"

// Checks both directions of the conversion with fixed byte sequences, then a round trip. The
// expected values assume a UTF-8 locale.
TEST(AnsiText, DecodesTheLocaleEncodingAndKeepsEdgeCasesVisible) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // The literal with 0xFF is split in two because "\xffb" would be read as one longer hex escape.
  const Case cases[] = {
      {QByteArray(), QString()},
      {QByteArray("tolmi"), QStringLiteral("tolmi")},
      {QByteArray("\xc3\xa4rger"), QString::fromUtf8("\xc3\xa4rger")},
      {QByteArray("a\xff"
                  "b"),
       QStringLiteral("a\uFFFDb")},
      {QByteArray("\xef\xbb\xbfline"), QStringLiteral("\uFEFFline")},
      {QByteArray("x\xef\xbb\xbf"), QStringLiteral("x\uFEFF")},
      {QByteArray("\xe2\x82"), QStringLiteral("\uFFFD\uFFFD")},  // cut off at the end
  };
  // The bytes are reported in hex, as some of them are not valid text.
  for (const auto& c : cases) EXPECT_EQ(fromAnsi(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(AnsiText, EncodesToTheLocaleEncodingAndRoundTrips) {
  EXPECT_EQ(toAnsi(u"mzorva\\zorvaflash.ini"), QByteArray("mzorva\\zorvaflash.ini"));
  const QString text = QString::fromUtf8("Ger\xc3\xa4t \xe2\x82\xac");
  EXPECT_EQ(fromAnsi(toAnsi(text)), text);
}
