// Qt's own texts follow the program into German: the log's context menu and the buttons of the
// standard dialogs come from Qt's catalogue, which the system's Qt translations provide.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "app/Translations.h"
#include "mocks/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace {

QStringList contextMenuTexts() {
  QPlainTextEdit edit(u"log line"_s);
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);  // not the shortcut
  return texts;
}

TEST(Translations, QtsOwnTextsAreGermanWhereTheLocaleIsGerman) {
  const QStringList english = contextMenuTexts();
  ASSERT_TRUE(english.contains(u"&Copy"_s)) << english.join(u", ").toStdString();
  {
    const auto translations = installTranslations(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(translations.size(), 2u) << "the program's or Qt's catalogue was not found";

    const QStringList german = contextMenuTexts();
    EXPECT_TRUE(german.contains(u"&Kopieren"_s)) << german.join(u", ").toStdString();
    ASSERT_EQ(german.size(), english.size());
    for (qsizetype i = 0; i < german.size(); ++i) EXPECT_NE(german[i], english[i]);

    const QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), u"Speichern");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"Abbrechen");
  }
  // They stay in force only while the result lives.
  EXPECT_EQ(contextMenuTexts(), english);
}

}  // namespace
