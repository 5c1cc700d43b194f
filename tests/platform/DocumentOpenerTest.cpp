// The desktop's document opener: a missing file and a desktop that cannot take the document
// are told apart from a document handed on, so that the user can be told which it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/DocumentOpener.h"

using namespace Qt::StringLiterals;

namespace {

// PATH set to one empty folder while it lives: the desktop finds no opener to start.
class EmptySearchPath {
 public:
  explicit EmptySearchPath(const QString& folder) : m_saved(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(folder));
  }
  ~EmptySearchPath() { qputenv("PATH", m_saved); }

 private:
  QByteArray m_saved;
};

class DesktopDocumentOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    ASSERT_TRUE(QDir(m_scratch.path()).mkdir(u"bin"_s));
    QFile file(m_scratch.filePath(u"ReleaseNotes.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir m_scratch;
  DesktopDocumentOpener m_opener;
};

TEST_F(DesktopDocumentOpenerTest, AMissingFileIsNotHandedOn) {
  EXPECT_EQ(m_opener.open(m_scratch.filePath(u"marvo/ReleaseNotes.txt"_s)),
            DocumentOpener::Result::Missing);
  EXPECT_EQ(m_opener.open(m_scratch.filePath(u"bin"_s)), DocumentOpener::Result::Missing);
}

TEST_F(DesktopDocumentOpenerTest, ADesktopThatCannotTakeTheDocumentIsAFailure) {
  const EmptySearchPath empty(m_scratch.filePath(u"bin"_s));
  EXPECT_EQ(m_opener.open(m_scratch.filePath(u"ReleaseNotes.txt"_s)),
            DocumentOpener::Result::NoViewer);
}

}  // namespace
