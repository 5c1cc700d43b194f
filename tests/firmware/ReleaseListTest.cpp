// The release list: what sha256sum writes is read, anything else refused; the check of a folder
// finds a wrong, missing, unreadable or escaping file; and the demo's own list is true.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "firmware/ReleaseList.h"

namespace {

// Two sound digests of 64 hex digits that belong to no file, which is enough because parsing looks
// only at the text. Two different ones are needed to tell a repeated line from one that
// contradicts an earlier line.
const QByteArray kA = QByteArray(64, 'a');
const QByteArray kB = QByteArray(64, 'b');

// toHex writes lower case, so the result can be put into a list line and also compared with the
// digests a check returns.
QByteArray sha256(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A null problem marks a sound list, and only then is paths compared. The name becomes the test
// name, so it must be unique and hold only letters, digits and underscores.
struct ParseCase {
  const char* name;
  QByteArray text;
  QList<QByteArray> paths;  // what is listed, when the list is sound
  const char* problem;      // a part of the problem, when it is not
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsWhatSha256sumWritesAndRefusesTheRest) {
  const ParseCase& c = GetParam();
  const ReleaseList list = ReleaseList::parse(c.text);
  QList<QByteArray> paths;
  for (const ReleaseEntry& entry : list.entries) paths << entry.path;
  if (c.problem == nullptr) {
    EXPECT_TRUE(list.problem.isEmpty()) << list.problem.toStdString();
    EXPECT_EQ(paths, c.paths);
    // Digests come out in lower case whatever the list used: 64 times 'A' in
    // UpperCaseHexNoLastNewline is read as 64 times 'a'.
    for (const ReleaseEntry& entry : list.entries) EXPECT_EQ(entry.digest, entry.digest.toLower());
  } else {
    EXPECT_TRUE(list.problem.contains(QString::fromUtf8(c.problem))) << list.problem.toStdString();
    // One bad line empties the whole result. In BlankLine the first line is sound, yet its entry
    // is not handed out.
    EXPECT_TRUE(list.entries.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseList, Parse,
    testing::Values(
        ParseCase{"TextAndBinaryMode",
                  kA + "  a.ini\n" + kB + " *sub/b.bin\n",
                  {"a.ini", "sub/b.bin"},
                  nullptr},
        ParseCase{"UpperCaseHexNoLastNewline", kA.toUpper() + "  a.ini", {"a.ini"}, nullptr},
        ParseCase{"NameWithSpaces", kA + "  my fw.bin\n", {"my fw.bin"}, nullptr},
        ParseCase{
            "EscapedName", "\\" + kA + "  back\\\\slash\\nline\n", {"back\\slash\nline"}, nullptr},
        ParseCase{"DotAndDoubleSlashes", kA + "  ./sub//a.ini\n", {"sub/a.ini"}, nullptr},
        ParseCase{
            "CommentAndCrLf", "# made by the maker\r\n" + kA + "  a.ini\r\n", {"a.ini"}, nullptr},
        ParseCase{"SameLineTwice", kA + "  a.ini\n" + kA + "  ./a.ini\n", {"a.ini"}, nullptr},
        ParseCase{"Empty", "", {}, "lists no file"},
        ParseCase{"OnlyComments", "# nothing\n", {}, "lists no file"},
        ParseCase{"BlankLine", kA + "  a.ini\n\n", {}, "line 2 "},
        ParseCase{"ShortDigest", QByteArray(63, 'a') + "  a.ini\n", {}, "line 1 "},
        ParseCase{"NotHex", QByteArray(64, 'g') + "  a.ini\n", {}, "line 1 "},
        ParseCase{"OneSpace", kA + " a.ini\n", {}, "line 1 "},
        ParseCase{"NoName", kA + "  \n", {}, "line 1 "},
        ParseCase{"TheFolderItself", kA + "  ./\n", {}, "line 1 "},
        ParseCase{"UnknownEscape", "\\" + kA + "  a\\tb\n", {}, "line 1 "},
        ParseCase{"EscapeAtTheEnd", "\\" + kA + "  a\\\n", {}, "line 1 "},
        ParseCase{"BsdTag", "SHA256 (a.ini) = " + kA + "\n", {}, "line 1 "},
        ParseCase{"ParentFolder",
                  kA + "  a.ini\n" + kB + "  ../a.ini\n",
                  {},
                  "line 2 of SHA256SUMS names a file outside"},
        ParseCase{"ParentInTheMiddle",
                  kA + "  sub/../../a.ini\n",
                  {},
                  "outside the folder: sub/../../a.ini"},
        ParseCase{"Absolute", kA + "  /etc/passwd\n", {}, "outside the folder: /etc/passwd"},
        ParseCase{"EscapedParent", "\\" + kA + "  ../a\\\\b\n", {}, "outside the folder: ../a\\b"},
        ParseCase{
            "TwiceWithOtherSums", kA + "  a.ini\n" + kB + "  a.ini\n", {}, "lists a.ini twice"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A folder with a good package: an INI file, its image in a subfolder, and the list of both.
class Folder : public testing::Test {
 public:
  // A failed ASSERT here keeps the test body from running. The list stays in memory, so a test can
  // still change it or go without it. Its two lines use the text and the binary form, with digests
  // taken from the files as they were written.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    write("a.ini", "[package]\nimage = sub/a.bin\n");
    write("sub/a.bin", QByteArray(10000, 'x'));
    list = sha256(read("a.ini")) + "  a.ini\n" + sha256(read("sub/a.bin")) + " *sub/a.bin\n";
  }
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  // Truncating lets a test replace a file with shorter content. The file is closed on return, so a
  // later read or check sees all the bytes.
  void write(const char* name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // A file that cannot be opened reads as empty bytes, just like an empty file.
  QByteArray read(const char* name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Writes the list as it stands at this moment, so changes to the files or to the list must come
  // before the call.
  ReleaseCheck check() {
    write("SHA256SUMS", list);
    return checkReleaseFolder(QFile::encodeName(dir.path()));
  }

  QTemporaryDir dir;
  QByteArray list;
};

TEST_F(Folder, WithoutAListNothingIsChecked) {
  // Called directly, because check() would write the list first.
  const ReleaseCheck check = checkReleaseFolder(QFile::encodeName(dir.path()));
  EXPECT_FALSE(check.present);
  EXPECT_TRUE(check.problem.isEmpty());
  EXPECT_TRUE(check.listDigest.isEmpty());
}

TEST_F(Folder, AGoodFolderGivesEveryFilesDigestAndTheLists) {
  write("notes.txt", "a file the list does not name is no concern of it");
  const ReleaseCheck result = check();
  EXPECT_TRUE(result.present);
  EXPECT_TRUE(result.problem.isEmpty()) << result.problem.toStdString();
  EXPECT_EQ(result.listDigest.toLatin1(), sha256(list));
  EXPECT_EQ(result.digests.value("sub/a.bin").toLatin1(), sha256(read("sub/a.bin")));
  // As the libraries are given it.
  EXPECT_EQ(result.digestOfPackage(QStringLiteral("a.ini")).toLatin1(), sha256(read("a.ini")));
  // The package name here is sub\a.bin with one backslash, and it must find the digest stored
  // under sub/a.bin.
  EXPECT_EQ(result.digestOfPackage(QStringLiteral("sub\\a.bin")).toLatin1(),
            sha256(read("sub/a.bin")));
  EXPECT_TRUE(result.digestOfPackage(QStringLiteral("sub\\other.ini")).isEmpty());
  // One digest for each listed file; neither notes.txt nor the list itself is among them.
  EXPECT_EQ(result.digests.size(), 2);
}

// The spoil function runs on a good folder before the list is written, so it may change the files,
// the list or both. It is called from outside the fixture, which is why the fixture's members are
// public.
struct FolderFault {
  const char* name;
  std::function<void(Folder&)> spoil;
  const char* problem;
};

// Folder is already a testing::Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FolderFaults : public Folder, public testing::WithParamInterface<FolderFault> {};

TEST_P(FolderFaults, AreFoundAndNamed) {
  GetParam().spoil(*this);
  // GTEST_SKIP inside a spoil function returns from that function only, so the test body has to
  // stop by itself.
  if (IsSkipped()) return;
  const ReleaseCheck result = check();
  // A fault never makes the list count as absent.
  EXPECT_TRUE(result.present);
  EXPECT_TRUE(result.problem.contains(QString::fromUtf8(GetParam().problem)))
      << result.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseList, FolderFaults,
    testing::Values(
        FolderFault{"WrongFile", [](Folder& f) { f.write("sub/a.bin", "other bytes"); },
                    "sub/a.bin differs from SHA256SUMS"},
        FolderFault{"MissingFile", [](Folder& f) { QFile::remove(f.path("sub/a.bin")); },
                    "sub/a.bin is missing"},
        FolderFault{"MissingFolder",
                    [](Folder& f) {
                      // rmdir removes only an empty folder, so the file has to go first.
                      QFile::remove(f.path("sub/a.bin"));
                      QDir(f.dir.path()).rmdir(QStringLiteral("sub"));
                    },
                    "sub/a.bin is missing"},
        FolderFault{"LinkOutOfTheFolder",
                    [](Folder& f) {
                      // symlink fails when the name is already taken.
                      QFile::remove(f.path("sub/a.bin"));
                      ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(f.path("sub/a.bin"))),
                                0);
                    },
                    "sub/a.bin leads out of the folder"},
        FolderFault{"SubfolderLinkedOut",
                    [](Folder& f) {
                      QFile::remove(f.path("sub/a.bin"));
                      QDir(f.dir.path()).rmdir(QStringLiteral("sub"));
                      ASSERT_EQ(::symlink("/etc", QFile::encodeName(f.path("sub"))), 0);
                      // The listed path has no ".." and its last part is no link; only the folder
                      // above it leads out. The digest merely has to be well formed for the line
                      // to parse.
                      f.list =
                          sha256(f.read("a.ini")) + "  a.ini\n" + sha256("") + "  sub/hostname\n";
                    },
                    "leads out of the folder"},
        FolderFault{"AFolderListed", [](Folder& f) { f.list += QByteArray(64, '0') + "  sub\n"; },
                    "sub cannot be read: it is not a regular file"},
        // Opening a FIFO for reading would wait for a writer for ever.
        FolderFault{"AFifoListed",
                    [](Folder& f) {
                      // Mode 0600 lets the owner read the pipe, so it is refused for its type and
                      // not for its permissions.
                      ASSERT_EQ(::mkfifo(QFile::encodeName(f.path("pipe")).constData(), 0600), 0);
                      f.list += QByteArray(64, '0') + "  pipe\n";
                    },
                    "pipe cannot be read: it is not a regular file"},
        FolderFault{"UnreadableFile",
                    [](Folder& f) {
                      // Permission bits do not stop root, so the file would still be readable and
                      // the fault would not arise.
                      if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
                      // SetUp has already read a.ini for its digest, so the list is still true and
                      // only the reading fails.
                      QFile::setPermissions(f.path("a.ini"), QFileDevice::WriteOwner);
                    },
                    "a.ini cannot be read"},
        FolderFault{"BelowAFile", [](Folder& f) { f.list += QByteArray(64, '0') + "  a.ini/x\n"; },
                    "a.ini/x cannot be read"},
        FolderFault{"ControlCharactersShownEscaped",
                    [](Folder& f) { f.list += "\\" + QByteArray(64, '0') + "  new\\nline\n"; },
                    "new\\x0aline is missing"},
        FolderFault{"MalformedList", [](Folder& f) { f.list += "not a checksum line\n"; },
                    "line 3 of SHA256SUMS is not a checksum line"}),
    [](const testing::TestParamInfo<FolderFault>& info) { return info.param.name; });

TEST_F(Folder, AListThatIsNoFileIsRefused) {
  // A folder takes the name of the list, so check() could not write one here. The name exists, so
  // the result is a refusal and not "no list".
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("SHA256SUMS")));
  const ReleaseCheck result = checkReleaseFolder(QFile::encodeName(dir.path()));
  EXPECT_TRUE(result.present);
  EXPECT_TRUE(result.problem.contains(QStringLiteral("SHA256SUMS cannot be read")))
      << result.problem.toStdString();
}

// The demo ships a true list of every package file: editing a package of the demo, or adding
// one, without making the list again (scripts/release-list) fails here.
TEST(DemoReleaseList, NamesEveryPackageFileWithItsSum) {
  const QString demo = QStringLiteral(ZORVAFLASH_DEMO_DIR);
  const ReleaseCheck result = checkReleaseFolder(QFile::encodeName(demo));
  // Without a list the problem is empty too, so the next check alone would pass on a demo that has
  // none.
  ASSERT_TRUE(result.present);
  EXPECT_TRUE(result.problem.isEmpty()) << result.problem.toStdString();
  // Gathered first, so that one failure names every unlisted file.
  QStringList unlisted;
  QDirIterator files(demo, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    // The digests are keyed by path relative to the folder, such as sub/a.bin, while the iterator
    // gives the path with the demo folder in front.
    const QString file = QDir(demo).relativeFilePath(files.next());
    // The list cannot hold its own sum; bench.ini and text files may stay unlisted.
    if (file == u"SHA256SUMS" || file == u"bench.ini" || file.endsWith(u".txt")) continue;
    if (!result.digests.contains(QFile::encodeName(file))) unlisted << file;
  }
  EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(u", ").toStdString();
  // The loop skips bench.ini, so only this line notices if it gets listed.
  EXPECT_FALSE(result.digests.contains("bench.ini"));
}

}  // namespace
