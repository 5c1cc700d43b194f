// The window in German: the program's translation is found for a German locale and every
// caption, status and header comes from it.
#include <QHeaderView>

#include "app/Translations.h"

#include "tests/wizard/WizardFixture.h"

// Checks that a German locale brings up the German texts and that other locales leave the English
// ones. The translators are installed before show(), so the window is built with them in place,
// and the returned vector owns them: a QTranslator that is destroyed no longer translates, so it
// is kept in a local until the test ends.
TEST_F(WizardFixture, StartsInGermanWhereTheLocaleIsGerman) {
  const auto translations = installTranslations(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_FALSE(translations.empty());
  WizardWindow& window = show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vandrel Firmware-Aktualisierung"));
  EXPECT_EQ(ui.readme.titleLabel->text(), QStringLiteral("Anleitung zur Firmware-Aktualisierung"));
  EXPECT_EQ(ui.backButton->text(), QStringLiteral("<< &Zur\u00fcck"));
  EXPECT_EQ(ui.nextButton->text(), QStringLiteral("&Weiter >>"));
  EXPECT_EQ(ui.closeButton->text(), QStringLiteral("Schlie\u00dfen"));
  EXPECT_EQ(ui.devices.refreshButton->text(), QStringLiteral("&Neu einlesen"));
  EXPECT_EQ(ui.devices.selectAllButton->text(), QStringLiteral("&Alle ausw\u00e4hlen"));
  EXPECT_EQ(ui.update.programButton->text(), QStringLiteral("Aktualisierung &starten"));
  EXPECT_EQ(ui.devices.flashLedsAction->text(), QStringLiteral("LEDs blinken lassen"));
  EXPECT_EQ(ui.devices.deviceList->model()->headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("Ger\u00e4t"));
  // No readme was written to the working folder, so the view holds the translated notice.
  EXPECT_EQ(ui.readme.readmeView->toPlainText(),
            QStringLiteral("Keine Anleitung gefunden - nicht gefunden: readme.txt"));
  // Three steps lead from page 0 to the update page with nothing selected, which also gets its
  // button laid out before the widths are measured.
  for (int i = 0; i < 3; ++i) window.NextBtnClick();
  EXPECT_EQ(ui.update.statusLabel->text(),
            QStringLiteral("Es sind keine Ger\u00e4te ausgew\u00e4hlt."));
  // The longer German captions fit their buttons.
  for (QPushButton* button :
       {ui.update.programButton, ui.backButton, ui.nextButton, ui.closeButton}) {
    QString caption = button->text();
    // The ampersand only marks the shortcut letter and takes no room: "&Weiter >>" is measured as
    // "Weiter >>".
    caption.remove(u'&');
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(caption))
        << caption.toStdString();
  }
}

TEST(Translations, AnEnglishOrUnknownLocaleKeepsTheProgramsOwnTexts) {
  for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::C)}) {
    const auto translations = installTranslations(locale);
    // translate() hands back its source text when no installed translator knows it.
    EXPECT_EQ(QCoreApplication::translate("ProgrammingRun", "Success!"),
              QStringLiteral("Success!"));
  }
}
