// Translations come from the program's resources (":/i18n") and Qt's translations folder.
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

std::vector<std::unique_ptr<QTranslator>> installTranslations(const QLocale& locale) {
  std::vector<std::unique_ptr<QTranslator>> installed;
  const auto install = [&](const QString& name, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, name, QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator.get()))
      installed.push_back(std::move(translator));
  };
  install(QStringLiteral("zorvaflash"), QStringLiteral(":/i18n"));
  // qtbase holds every Qt text the program shows: the text boxes' menus, the standard dialogs and
  // buttons, the command line's own options. The meta catalogue "qt" would only add modules the
  // program does not use. The system has it where Qt's translations are installed.
  install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return installed;
}
