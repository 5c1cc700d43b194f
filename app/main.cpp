// Process entry: the command line (--help, --version), the application object, the one window,
// the message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <optional>

#include "app/MainForm.h"
#include "app/ProductionServices.h"
#include "app/Translations.h"

namespace {

void setIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("zorvaflash_gui"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("vandrel.com"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZORVAFLASH_VERSION));
}

// fprintf rather than fputs: the checked variant that _FORTIFY_SOURCE builds use.
void print(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

// Answers --help and --version, and refuses anything else, before a display is needed: the
// result is the process's exit code, or nothing when the window is to open.
std::optional<int> answerCommandLine(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Firmware update wizard for Vandrel CAN interfaces. Run it from the folder "
                     "that holds the firmware packages."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  if (!parser.parse(QCoreApplication::arguments())) {
    print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + parser.errorText() +
                      QStringLiteral("\n"));
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    print(stderr, QCoreApplication::applicationName() +
                      QStringLiteral(": unexpected argument '%1'; try --help\n")
                          .arg(parser.positionalArguments().constFirst()));
    return 2;
  }
  // --help-all would add Qt's own options, which the program does not take.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    print(stdout, parser.helpText());
    return 0;
  }
  if (parser.isSet(version)) {
    print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    return 0;
  }
  return std::nullopt;
}

// Qt ends the process with an abort when its platform has no display to connect to; with no
// display named at all the program says so in one line instead.
bool noDisplayNamed() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool needsDisplay =
      platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
  return needsDisplay && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  setIdentity();
  if (const std::optional<int> exitCode = answerCommandLine(argc, argv)) return *exitCode;
  if (noDisplayNamed()) {
    print(stderr, QCoreApplication::applicationName() +
                      QStringLiteral(": no display to show the window on (DISPLAY is not set)\n"));
    return 1;
  }

  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral(ZORVAFLASH_APP_ID));
  const auto translations = installTranslations(QLocale::system());
  ProductionServices services;
  TMainForm form(services.services());
  form.show();  // runs FormShow before the window appears
  application.exec();
  MainForm = nullptr;
  return 0;
}
