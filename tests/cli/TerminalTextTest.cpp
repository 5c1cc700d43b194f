// What reaches a terminal of the devices' names and the libraries' output: no escape sequence,
// no raw control character, carriage returns applied, lines cut wherever the pieces end.
#include <gtest/gtest.h>

#include "cli/TerminalText.h"

namespace {

TEST(TerminalText, EscapeSequencesGoAndOtherControlsAreShownEscaped) {
  const struct {
    const char16_t* raw;
    const char16_t* shown;
  } cases[] = {
      {u"plain Marvo", u"plain Marvo"},
      {u"\x1b[2J\x1b[Hcleared", u"cleared"},        // CSI: clear screen, home
      {u"\x1b[1;31mred\x1b[0m text", u"red text"},  // SGR colours
      {u"\x1b]0;owned title\x07name", u"name"},     // OSC ended by BEL
      {u"\x1b]2;title\x1b\\name", u"name"},         // OSC ended by ST
      {u"a\x1b"
       u"cb",
       u"ab"},                                // reset (ESC c)
      {u"a\x1b(Bb", u"ab"},                   // charset (ESC ( B)
      {u"bell\x07 here", u"bell\\x07 here"},  // BEL outside a sequence
      {u"split\nline\rand\ttab", u"split\\x0aline\\x0dand\\x09tab"},
      {u"del\x7f c1\x9b", u"del\\x7f c1\\x9b"},  // DEL and C1 (8-bit CSI)
      {u"unended \x1b]0;title", u"unended "},    // an unended string takes the rest
      {u"lone escape\x1b", u"lone escape"},
      {u"Gr\u00fc\u00dfe \u20ac", u"Gr\u00fc\u00dfe \u20ac"},  // printable non-ASCII stays
  };
  for (const auto& c : cases) {
    const QString raw = QString::fromUtf16(c.raw);
    SCOPED_TRACE(raw.toStdString());
    EXPECT_EQ(forTerminal(raw), QString::fromUtf16(c.shown));
  }
}

TEST(TerminalText, CarriageReturnsOverwriteAsOnATerminal) {
  const struct {
    const char16_t* raw;
    const char16_t* shown;
  } cases[] = {
      {u"Writing block 1 of 16\r", u"Writing block 1 of 16"},
      {u"Writing block 9 of 16\rWriting block 10 of 16", u"Writing block 10 of 16"},
      {u"long text\rshort", u"shorttext"},
      {u"long text\r\x1b[Kshort", u"short"},              // erase to the end of the line
      {u"long text\r\x1b[1mshort\x1b[0m", u"shorttext"},  // other sequences only go
      {u"\r\r", u""},
  };
  for (const auto& c : cases) {
    const QString raw = QString::fromUtf16(c.raw);
    SCOPED_TRACE(raw.toStdString());
    EXPECT_EQ(shownLine(raw), QString::fromUtf16(c.shown));
  }
}

TEST(TerminalText, LinesAreCutWhereverThePiecesEnd) {
  LineAssembler lines;
  EXPECT_TRUE(lines.add(u"Eras").isEmpty());
  EXPECT_EQ(lines.openLine(), u"Eras");
  EXPECT_EQ(lines.add(u"ing flash...\r"), QStringList());
  EXPECT_EQ(lines.add(u"\nWriting 1\rWriting 2\r\nVer"),
            QStringList({QStringLiteral("Erasing flash..."), QStringLiteral("Writing 2")}));
  EXPECT_TRUE(lines.hasOpenLine());
  EXPECT_EQ(lines.add(u"ifying\n\n"), QStringList({QStringLiteral("Verifying"), QString()}));
  EXPECT_FALSE(lines.hasOpenLine());
  lines.add(u"no line end\x07");
  EXPECT_EQ(lines.takeOpenLine(), u"no line end\\x07");
  EXPECT_FALSE(lines.hasOpenLine());
}

}  // namespace
