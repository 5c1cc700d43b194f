// Process entry: the command line (--help, --version, the firmware folder), the application
// object and its fonts and translations, the one window, the message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "app/DisplayGuard.h"
#include "app/FirmwareFolder.h"
#include "app/ProcessSetup.h"
#include "app/ProductionServices.h"
#include "app/Translations.h"
#include "app/WizardWindow.h"
#include "platform/CurrentFolder.h"
#include "platform/LogCategories.h"
#include "platform/TerminationSignals.h"

namespace {

void setIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("zorvaflash_gui"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("vandrel.com"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZORVAFLASH_VERSION));
  useProgramNameInMessages();
}

// fprintf rather than fputs: the checked variant that _FORTIFY_SOURCE builds use.
void print(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

// With no display named at all there is nothing to try: the program says so at once.
bool noDisplayNamed() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool needsDisplay =
      platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
  return needsDisplay && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString displayName() {
  return qEnvironmentVariableIsEmpty("DISPLAY") ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                                : qEnvironmentVariable("DISPLAY");
}

// What the command line asks for. Its texts are in the user's language.
struct CommandLine {
  Q_DECLARE_TR_FUNCTIONS(CommandLine)

 public:
  std::optional<int> exitCode;  // set when the process ends here
  bool folderGiven = false;     // the process has entered the folder named on the command line
  QString displayFailure;       // the line that says the display cannot be opened
};

// Enters the folder named on the command line, by its bytes (`native`), so that a name that is
// not valid text works too; an error message when it cannot be entered.
std::optional<QString> enterFolder(const QString& folder, const QByteArray& native) {
  struct stat status {};
  if (::stat(native.constData(), &status) != 0)
    return CommandLine::tr("no such folder: %1").arg(folder);
  if (!S_ISDIR(status.st_mode)) return CommandLine::tr("not a folder: %1").arg(folder);
  if (::chdir(native.constData()) != 0) {
    const int reason = errno;
    return CommandLine::tr("cannot enter the folder %1: %2")
        .arg(folder, QString::fromLocal8Bit(reason != 0 ? std::strerror(reason) : "?"));
  }
  return std::nullopt;
}

// Answers --help and --version, enters the firmware folder and refuses anything else, all
// before a display is needed; the process's exit code when it ends here.
CommandLine readCommandLine(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto translations = installTranslations(QLocale::system());
  CommandLine result;
  const auto fail = [&](int exitCode, const QString& text) {
    print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n');
    result.exitCode = exitCode;
    return result;
  };

  QCommandLineParser parser;
  parser.setApplicationDescription(
      CommandLine::tr("Firmware update wizard for Vandrel CAN interfaces. Start it in the folder "
                      "that holds the firmware packages, or name that folder."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  // -V and --version as the command line takes them; -v as the wizard has always taken it.
  const QCommandLineOption version(
      {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
      QCoreApplication::translate("QCommandLineParser", "Displays version information."));
  parser.addOption(version);
  parser.addPositionalArgument(
      CommandLine::tr("folder"),
      CommandLine::tr("The folder that holds the firmware packages; the program works in it."),
      CommandLine::tr("[folder]"));
  if (!parser.parse(QCoreApplication::arguments())) return fail(2, parser.errorText());
  // --help-all would add Qt's own options, which the program does not take.
  const bool wantsHelp = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1 || (!positional.isEmpty() && (wantsHelp || parser.isSet(version))))
    return fail(
        2, CommandLine::tr("unexpected argument '%1'; try --help").arg(positional.constLast()));
  if (wantsHelp) {
    print(stdout, parser.helpText());
    result.exitCode = 0;
    return result;
  }
  if (parser.isSet(version)) {
    print(stdout, QCoreApplication::applicationName() + u' ' +
                      QCoreApplication::applicationVersion() + u'\n');
    result.exitCode = 0;
    return result;
  }
  if (!positional.isEmpty()) {
    const QString folder = positional.constFirst();
    if (const std::optional<QString> error =
            enterFolder(folder, nativeArgument(folder, argc, argv)))
      return fail(2, *error);
    result.folderGiven = true;
  }
  if (noDisplayNamed())
    return fail(1, CommandLine::tr("no display to show the window on (DISPLAY is not set)"));
  // Said later, by the application object, which cannot have the translations yet.
  result.displayFailure =
      QCoreApplication::applicationName() + QStringLiteral(": ") +
      CommandLine::tr("cannot open the display \"%1\" to show the window on").arg(displayName());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  setIdentity();
  const CommandLine commandLine = readCommandLine(argc, argv);
  if (commandLine.exitCode) return *commandLine.exitCode;

  // The toolkit sees no argument of the command line: a folder's name is no option of its own.
  int applicationArgc = 1;
  const auto application =
      createApplicationOrExit(applicationArgc, argv, commandLine.displayFailure);
  QGuiApplication::setDesktopFileName(QStringLiteral(ZORVAFLASH_APP_ID));
  setUpWizardProcess();
  const auto translations = installTranslations(QLocale::system());
  int endedBySignal = 0;
  {
    ProductionServices services;
    QSettings settings;
    ProcessCurrentFolder currentFolder;
    FirmwareFolder firmwareFolder(currentFolder, settings);
    if (commandLine.folderGiven) firmwareFolder.adoptGivenFolder();
    WizardServices wizardServices = services.services();
    // The window names the folder in its title and offers another where this one has no firmware.
    wizardServices.firmwareFolder = &firmwareFolder;
    WizardWindow window(services.core(), wizardServices);
    services.startHistory();  // its reports go to the window's log
    // A logout's SIGTERM, a hang-up or Ctrl+C in the terminal: during a run the device being
    // written is finished and every device restarted before the window closes; otherwise the
    // program ends at once, as it always did.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, [&](int signal) {
      UpdateEngine& engine = services.core().engine;
      if (!engine.isRunning()) endAsSignalWould(signal);
      endedBySignal = signal;
      engine.stopAfterCurrentDevice();
      window.close();  // carried out when the run has ended
    });
    // A signal that came while the run was not handling events still stops the next write.
    services.core().engine.setPendingStopDelivery([&termination] { termination.deliverPending(); },
                                                  &TerminationSignals::stopSignalled);
    window.show();  // runs FormShow before the window appears
    application->exec();
    services.core().engine.setPendingStopDelivery({});
  }
  // The history is complete and every service closed: now end as the signal asked.
  if (endedBySignal != 0) endAsSignalWould(endedBySignal);
  return 0;
}
