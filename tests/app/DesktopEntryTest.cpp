// What the desktop shows of the program: the menu entry passes a folder to it without claiming
// every folder, and both the entry and the software centre's metainfo speak German; both pass
// the desktop's validators.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "mocks/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDesktopFile = QStringLiteral(ZORVAFLASH_DESKTOP_FILE);
const QString kMetainfoFile = QStringLiteral(ZORVAFLASH_METAINFO_FILE);

QMap<QString, QString> desktopEntry() {
  QMap<QString, QString> keys;
  QFile file(kDesktopFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  bool inEntry = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(u'[')) inEntry = line == u"[Desktop Entry]";
    const qsizetype equals = line.indexOf(u'=');
    if (inEntry && equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
  }
  return keys;
}

// Every text of `element` in the metainfo, by language ("" for the untranslated one).
QMultiMap<QString, QString> metainfoTexts(const QString& element) {
  QMultiMap<QString, QString> texts;
  QFile file(kMetainfoFile);
  if (!file.open(QIODevice::ReadOnly)) return texts;
  QXmlStreamReader xml(&file);
  QStringList path;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      path << xml.name().toString();
      if (path.join(u'/') == element) {
        const QString language = xml.attributes().value(u"xml:lang"_s).toString();
        texts.insert(language, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        path.removeLast();
      }
    } else if (xml.isEndElement()) {
      path.removeLast();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return texts;
}

// The entry takes a folder argument, but does not register for folders: with that, xdg-open on
// any folder would start the firmware updater where no file manager is the default.
TEST(DesktopEntry, TakesAFolderWithoutOpeningEveryFolder) {
  const auto keys = desktopEntry();
  ASSERT_FALSE(keys.isEmpty()) << kDesktopFile.toStdString();
  EXPECT_EQ(keys.value(u"Exec"_s), u"zorvaflash_gui %f");
  EXPECT_FALSE(keys.value(u"MimeType"_s).split(u';').contains(u"inode/directory"_s));
}

TEST(DesktopEntry, HasGermanNameCommentAndKeywords) {
  const auto keys = desktopEntry();
  for (const QString& key : {u"Name"_s, u"GenericName"_s, u"Comment"_s, u"Keywords"_s}) {
    SCOPED_TRACE(key.toStdString());
    const QString german = keys.value(key + u"[de]");
    EXPECT_FALSE(german.isEmpty());
    EXPECT_NE(german, keys.value(key));
  }
}

TEST(Metainfo, HasGermanNameSummaryAndDescription) {
  for (const QString& element :
       {u"component/name"_s, u"component/summary"_s, u"component/description/p"_s}) {
    SCOPED_TRACE(element.toStdString());
    const auto texts = metainfoTexts(element);
    ASSERT_GT(texts.count(QString()), 0);
    EXPECT_EQ(texts.count(u"de"_s), texts.count(QString()));
    for (const QString& german : texts.values(u"de"_s)) EXPECT_FALSE(german.trimmed().isEmpty());
  }
}

// The validators are installed with the build's packages; a missing one is a failure, not a pass.
TEST(DesktopFiles, PassTheDesktopsValidators) {
  const struct {
    const char* tool;
    QStringList arguments;
  } checks[] = {
      {"desktop-file-validate", {kDesktopFile}},
      {"appstreamcli", {u"validate"_s, u"--no-net"_s, u"--pedantic"_s, kMetainfoFile}},
  };
  for (const auto& check : checks) {
    SCOPED_TRACE(check.tool);
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(check.tool));
    ASSERT_FALSE(tool.isEmpty());
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, check.arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
  }
}

}  // namespace
