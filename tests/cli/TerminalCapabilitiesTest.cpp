// The live line only where the terminal's terminfo entry can redraw a line: not for TERM=dumb,
// an unknown TERM, an entry without erase-to-end-of-line, or a damaged entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "cli/TerminalCapabilities.h"

using namespace Qt::StringLiterals;

namespace {

// A compiled terminfo entry with the string capabilities `strings` (an index per string, -1
// absent), in the 16-bit or 32-bit format.
QByteArray entry(const QList<int>& strings, bool wide = false, int booleans = 3) {
  QByteArray bytes;
  const auto word = [&bytes](int value) {
    char two[2];
    qToLittleEndian<qint16>(static_cast<qint16>(value), two);
    bytes.append(two, 2);
  };
  const QByteArray names = "test|a terminal";
  word(wide ? 01036 : 0432);
  word(names.size() + 1), word(booleans), word(2), word(strings.size()), word(4);
  bytes += names + '\0';
  bytes += QByteArray(booleans, '\1');
  if (bytes.size() % 2) bytes += '\0';
  bytes += QByteArray(wide ? 8 : 4, '\x50');
  for (const int offset : strings) word(offset);
  bytes += QByteArray("\r\0\x1b[K", 4);
  return bytes;
}

TEST(TerminalCapabilities, OnlyAnEntryWithCarriageReturnAndEraseRedraws) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto write = [&](const QString& subfolder, const QString& name, const QByteArray& bytes) {
    QDir(folder.path()).mkpath(subfolder);
    QFile file(folder.path() + u'/' + subfolder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  const QList<int> both = {-1, -1, 0, -1, -1, -1, 1};
  write(u"x"_s, u"xgood"_s, entry(both));
  write(u"x"_s, u"xwide"_s, entry(both, true, 4));
  write(u"78"_s, u"xhex"_s, entry(both));  // filed under the letter's code
  write(u"n"_s, u"noerase"_s, entry({-1, -1, 0, -1, -1, -1, -1}));
  write(u"c"_s, u"cancelled"_s, entry({-1, -1, 0, -1, -1, -1, -2}));
  write(u"s"_s, u"short"_s, entry({-1, -1, 0}));
  write(u"t"_s, u"truncated"_s, entry(both).first(20));
  write(u"m"_s, u"magicless"_s, QByteArray(64, '\0'));
  write(u"d"_s, u"dumb"_s, entry(both));  // whatever its entry says
  const QStringList folders = {folder.path()};
  const struct {
    QString term;
    bool redraws;
  } cases[] = {{u"xgood"_s, true},      {u"xwide"_s, true},      {u"xhex"_s, true},
               {u"noerase"_s, false},   {u"cancelled"_s, false}, {u"short"_s, false},
               {u"truncated"_s, false}, {u"magicless"_s, false}, {u"unknown"_s, false},
               {u"dumb"_s, false},      {u""_s, false},          {u"../x/xgood"_s, false}};
  for (const auto& c : cases)
    EXPECT_EQ(terminalRedrawsLines(c.term, folders), c.redraws) << c.term.toStdString();
  // The first folder that has the entry decides.
  QTemporaryDir earlier;
  QDir(earlier.path()).mkpath(u"x"_s);
  QFile shadow(earlier.path() + u"/x/xgood"_s);
  ASSERT_TRUE(shadow.open(QIODevice::WriteOnly));
  shadow.write(entry({-1, -1, 0}));
  shadow.close();
  EXPECT_FALSE(terminalRedrawsLines(u"xgood"_s, {earlier.path(), folder.path()}));
}

TEST(TerminalCapabilities, TerminfoNamedInTheEnvironmentComesFirst) {
  qputenv("TERMINFO", "/own/terminfo");
  qputenv("TERMINFO_DIRS", "/line/terminfo::/more");
  const QStringList folders = terminfoFolders();
  qunsetenv("TERMINFO");
  qunsetenv("TERMINFO_DIRS");
  ASSERT_GE(folders.size(), 6);
  EXPECT_EQ(folders.front(), u"/own/terminfo");
  EXPECT_EQ(folders.indexOf(u"/line/terminfo"_s), 2);
  EXPECT_LT(folders.indexOf(u"/usr/share/terminfo"_s), folders.indexOf(u"/more"_s));
  EXPECT_TRUE(terminfoFolders().contains(u"/usr/share/terminfo"_s));
}

}  // namespace
