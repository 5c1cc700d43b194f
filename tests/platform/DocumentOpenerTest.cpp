// The desktop's document opener: a missing file, an opener that cannot be started, one that says
// it cannot open the document and one that takes it are told apart, from the opener's exit
// status and without waiting in open(), so that the user can be told which it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "platform/DocumentOpener.h"

using namespace Qt::StringLiterals;

namespace {

class DesktopDocumentOpenerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    // A name a shell would take apart: the opener must receive it as one argument.
    m_notes = m_scratch.filePath(u"fw $(touch pwned); x/ReleaseNotes.txt"_s);
    ASSERT_TRUE(QDir(m_scratch.path()).mkdir(u"fw $(touch pwned); x"_s));
    QFile file(m_notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // An opener program: a shell script that records its arguments, one a line, then runs `body`.
  QString opener(const char* name, const char* body) {
    const QString path = m_scratch.filePath(QString::fromLatin1(name));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    script.write(body);
    script.write("\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }

  // Opens `path` with `program` and waits for the answer, which must not come during open().
  DocumentOpener::Outcome openWith(const QString& program, const QString& path) {
    DesktopDocumentOpener desktop(program);
    std::optional<DocumentOpener::Outcome> answer;
    int answers = 0;
    desktop.open(path, [&](const DocumentOpener::Outcome& outcome) {
      answer = outcome;
      ++answers;
    });
    EXPECT_FALSE(answer.has_value()) << "open() waited for the opener";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    // A late second answer (from an error and an end both) would show up here.
    QTest::qWait(50);
    EXPECT_EQ(answers, 1);
    return answer.value_or(DocumentOpener::Outcome{});
  }

  QStringList argumentsSeen(const QString& program) {
    QFile file(program + u".args"_s);
    if (!file.open(QIODevice::ReadOnly)) return {u"(not started)"_s};
    return QString::fromLocal8Bit(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir m_scratch;
  QString m_notes;
};

TEST_F(DesktopDocumentOpenerTest, AMissingFileIsNotHandedOn) {
  const QString program = opener("xdg-open", "exit 0");
  for (const QString& path : {m_scratch.filePath(u"marvo/ReleaseNotes.txt"_s), m_scratch.path()}) {
    std::optional<DocumentOpener::Outcome> answer;
    DesktopDocumentOpener(program).open(path, [&](const auto& outcome) { answer = outcome; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, DocumentOpener::Result::Missing);
  }
  EXPECT_EQ(argumentsSeen(program), QStringList{u"(not started)"_s});
}

TEST_F(DesktopDocumentOpenerTest, AnOpenerThatEndsWellHasOpenedTheDocumentGivenAsOneArgument) {
  const QString program = opener("xdg-open", "exit 0");
  const DocumentOpener::Outcome outcome = openWith(program, m_notes);
  EXPECT_EQ(outcome.result, DocumentOpener::Result::Opened);
  EXPECT_TRUE(outcome.detail.isEmpty());
  EXPECT_EQ(argumentsSeen(program), QStringList{m_notes});
  EXPECT_FALSE(QFile::exists(QDir::current().filePath(u"pwned"_s)));
  EXPECT_FALSE(QFile::exists(m_scratch.filePath(u"pwned"_s)));
}

TEST_F(DesktopDocumentOpenerTest, AnOpenerThatFailsOrCannotStartIsAFailureInItsOwnWords) {
  struct Case {
    const char* name;
    const char* body;
    const char* says;  // part of the detail
  };
  const Case cases[] = {
      // What xdg-open says on a desktop without a program for text files.
      {"fails", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
       "xdg-open: no method available for opening '"},
      {"crashes", "echo 'about to fall over' >&2; kill -9 $$", "about to fall over"},
      {"silent", "exit 4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentOpener::Outcome outcome = openWith(opener(c.name, c.body), m_notes);
    EXPECT_EQ(outcome.result, DocumentOpener::Result::NoViewer);
    EXPECT_TRUE(outcome.detail.contains(QLatin1String(c.says))) << outcome.detail.toStdString();
    if (*c.says == '\0') {
      EXPECT_TRUE(outcome.detail.isEmpty());
    }
  }

  const QString absent = m_scratch.filePath(u"bin/xdg-open"_s);
  const DocumentOpener::Outcome outcome = openWith(absent, m_notes);
  EXPECT_EQ(outcome.result, DocumentOpener::Result::NoViewer);
  EXPECT_TRUE(outcome.detail.startsWith(absent + u": "_s)) << outcome.detail.toStdString();
}

}  // namespace
