// Folders by their bytes: a folder whose name is not valid text is entered, named and left
// again, and a command-line argument keeps the bytes that Qt's decoded arguments replace.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "mocks/QtPrinters.h"
#include "mocks/TextlessFolder.h"
#include "platform/CurrentFolder.h"

namespace {

TEST(FolderBytes, AFolderWhoseNameIsNotTextIsEnteredAndLeftByItsBytes) {
  const TextlessFolder textless;
  ASSERT_TRUE(textless.made());
  const QByteArray& folder = textless.path();
  ProcessCurrentFolder current;
  const QByteArray before = current.native();

  current.setNative(folder);
  EXPECT_EQ(current.native(), folder);
  current.set(QStringLiteral("sub"));
  EXPECT_EQ(current.native(), QByteArray(folder + "/sub"));
  current.setNative(folder);
  EXPECT_EQ(current.native(), folder);
  // Its name as text cannot lead back to it: that is why the bytes are kept.
  EXPECT_THROW(current.set(current.get()), FolderError);
  EXPECT_EQ(current.native(), folder);
  EXPECT_THROW(current.setNative(QByteArray(folder + "/absent")), FolderError);
  EXPECT_EQ(current.native(), folder);

  current.setNative(before);
  // QTemporaryDir could not remove what it cannot name.
  EXPECT_EQ(::rmdir(QByteArray(folder + "/sub").constData()), 0);
  EXPECT_EQ(::rmdir(folder.constData()), 0);
}

TEST(FolderBytes, AnArgumentKeepsItsBytes) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    const char* expected;
  } cases[] = {
      {"separate value", {"prog", "update", "--folder", "/tmp/caf\xe9"}, "/tmp/caf\xe9"},
      {"value after =", {"prog", "--folder=/tmp/caf\xe9", "list"}, "/tmp/caf\xe9"},
      {"plain argument", {"prog", "caf\xe9"}, "caf\xe9"},
      {"valid text", {"prog", "--json", "caf\xc3\xa9"}, "caf\xc3\xa9"},
      {"last one wins", {"prog", "a\xe9", "--", "a\xe8"}, "a\xe8"},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
    const QString decoded = QString::fromLocal8Bit(QByteArrayView(c.expected));
    EXPECT_EQ(nativeArgument(decoded, static_cast<int>(argv.size()), argv.data()),
              QByteArray(c.expected))
        << c.name;
  }
}

}  // namespace
