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
  install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return installed;
}
