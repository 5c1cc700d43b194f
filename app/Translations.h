// The program's texts in the user's language: the translation built into the program for the
// locale's languages, and Qt's own texts (standard dialogs) where the system has them.
#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

// Installs the translations for `locale`; they stay in force while the result lives.
std::vector<std::unique_ptr<QTranslator>> installTranslations(const QLocale& locale);
