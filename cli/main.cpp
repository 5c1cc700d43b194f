// zorvaflash-update: lists the attached devices and updates them from the firmware folder, for
// scripts and production lines; the same update engine as the wizard, without a display.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Translations.h"
#include "cli/CliServices.h"
#include "cli/Commands.h"
#include "cli/Completion.h"
#include "cli/Console.h"
#include "cli/HistoryCommand.h"
#include "cli/RunPrinter.h"
#include "cli/TerminalCapabilities.h"
#include "cli/TerminalText.h"
#include "cli/UpdateCommand.h"
#include "devices/DriverLibrary.h"
#include "platform/CurrentFolder.h"
#include "platform/LogCategories.h"

namespace {

QString description() {
  return UpdateCommand::tr(
      "Updates the firmware of attached Vandrel CAN interfaces from the packages of a "
      "firmware folder, with the same steps as the wizard.\n"
      "\n"
      "Commands:\n"
      "  list                      the attached devices and the package that fits each\n"
      "  update --all | SERIAL...  programs the chosen devices, then restarts them all\n"
      "  watch                     updates each device plugged in while it runs, once per "
      "plug;\n"
      "                            devices present at the start are listed, not programmed\n"
      "  history                   the recorded updates, newest first, filtered by the store\n"
      "                            (--serial, --device, --bench, --outcome, --run, --since,\n"
      "                            --until); --summary, --latest, --follow, --check\n"
      "\n"
      "Results go to standard output; errors, warnings and the question before an update "
      "to standard error.\n"
      "\n"
      "Exit status:\n"
      "  0    every chosen device was programmed without error and is back after its "
      "restart\n"
      "  1    at least one device failed, was not programmed or is missing after its "
      "restart;\n"
      "       the question was not answered yes; or the output could not be written\n"
      "  2    wrong usage, or no terminal to confirm on and no --yes\n"
      "  3    another update is running on this computer\n"
      "  4    no device matched, or no device is attached\n"
      "  5    the firmware folder does not match its release list (SHA256SUMS); nothing was\n"
      "       programmed\n"
      "  130  Ctrl+C (or SIGTERM, SIGHUP) ended it; the device being written was finished "
      "and\n"
      "       every chosen device restarted");
}

// What the parsed command line asks for.
struct Request {
  QString command;
  // Empty for an update means --all, since parse() accepts no update that names neither; for list
  // and watch it is always empty.
  QStringList serials;
  bool json = false;
  bool confirmed = false;
  Verbosity verbosity = Verbosity::Normal;
};

// Callers may pass text with or without a final full stop; one is added only where it is missing.
// The reason can quote what the user typed, such as an unknown command, so it goes through
// forTerminal() before it is printed.
int usage(Console& console, QString why) {
  if (!why.endsWith(u'.')) why += u'.';
  console.err(QStringLiteral("zorvaflash-update: ") + forTerminal(why));
  console.err(UpdateCommand::tr("Try 'zorvaflash-update --help' for more information."));
  return kUsage;
}

// The words the completion offers; nothing but the enumeration touches a device, and nothing
// is said on a failure: the shell would show it under the command line.
int completion(Console& console, const QString& what, const QString& helpText,
               const QByteArray& folder) {
  QStringList words;
  if (what == u"commands") {
    words = completionCommands();
  } else if (what == u"options") {
    words = completionOptions(helpText);
  } else if (what == u"serials") {
    // The bench of the folder named is the simulated libraries' when no other is.
    if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) return kUsage;
    LinkedDriverLibrary library;
    words = completionSerials(library);
  } else {
    return kUsage;
  }
  for (const QString& word : std::as_const(words)) console.out(word);
  return 0;
}

// Parses the command line and enters the firmware folder; an exit code when there is nothing
// more to do (help, version, a usage error).
std::optional<int> parse(Console& console, Request& request, int argc, char** argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(description());
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                   UpdateCommand::tr("Displays version information."));
  const QCommandLineOption folder(
      QStringLiteral("folder"),
      UpdateCommand::tr("The firmware folder (default: the current folder)."),
      QStringLiteral("DIR"));
  const QCommandLineOption json(QStringLiteral("json"),
                                UpdateCommand::tr("One JSON object per line instead of text."));
  const QCommandLineOption all(QStringLiteral("all"),
                               UpdateCommand::tr("update: every attached device."));
  const QCommandLineOption yes({QStringLiteral("y"), QStringLiteral("yes")},
                               UpdateCommand::tr("update: program without asking."));
  const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                 UpdateCommand::tr("Only results and errors: no progress."));
  const QCommandLineOption verbose(
      {QStringLiteral("v"), QStringLiteral("verbose")},
      UpdateCommand::tr(
          "Also every line of the libraries' output and a trace of each library call."));
  // For the shell's completion only: the words it offers, one a line (see Completion.h).
  QCommandLineOption complete(QStringLiteral("complete"), QString(), QStringLiteral("WHAT"));
  complete.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOptions({version, folder, json, all, yes, quiet, verbose, complete});
  addHistoryOptions(parser);
  parser.addPositionalArgument(QStringLiteral("command"),
                               UpdateCommand::tr("list, update, watch or history"),
                               QStringLiteral("list|update|watch|history"));
  parser.addPositionalArgument(QStringLiteral("SERIAL"),
                               UpdateCommand::tr("update: a device's serial"),
                               QStringLiteral("[SERIAL...]"));
  if (!parser.parse(QCoreApplication::arguments())) return usage(console, parser.errorText());
  // addHelpOption() adds --help-all too; with no options of Qt's own it is --help.
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    console.out(parser.helpText().trimmed());
    return 0;
  }
  if (parser.isSet(version)) {
    console.out(QStringLiteral("zorvaflash-update ") + QCoreApplication::applicationVersion());
    return 0;
  }

  if (parser.isSet(complete))
    return completion(
        console, parser.value(complete), parser.helpText(),
        parser.isSet(folder) ? nativeArgument(parser.value(folder), argc, argv) : QByteArray());

  QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) return usage(console, UpdateCommand::tr("a command is missing"));
  request.command = arguments.takeFirst();
  if (request.command == u"history") return historyCommand(parser, arguments, parser.isSet(json));
  const bool isUpdate = request.command == u"update";
  if (request.command != u"list" && request.command != u"watch" && !isUpdate)
    return usage(console, UpdateCommand::tr("unknown command '%1'").arg(request.command));
  if (!isUpdate && !arguments.isEmpty())
    return usage(console, UpdateCommand::tr("'%1' takes no argument").arg(request.command));
  if (!isUpdate && (parser.isSet(all) || parser.isSet(yes)))
    return usage(console, UpdateCommand::tr("--all and --yes go with 'update'"));
  if (isUpdate && parser.isSet(all) == !arguments.isEmpty())
    return usage(console, UpdateCommand::tr("name the devices' serials, or --all"));
  if (parser.isSet(quiet) && parser.isSet(verbose))
    return usage(console, UpdateCommand::tr("--quiet and --verbose exclude each other"));

  // Every relative path the libraries are given starts from the firmware folder.
  // The folder is entered by its bytes, so that a name that is not valid text works too.
  if (parser.isSet(folder)) {
    const QString dir = parser.value(folder);
    const QByteArray native = nativeArgument(dir, argc, argv);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        ::chdir(native.constData()) != 0)
      return usage(console, UpdateCommand::tr("'%1' is not a folder that can be entered").arg(dir));
  }
  request.serials = arguments;
  request.json = parser.isSet(json);
  request.confirmed = parser.isSet(yes);
  request.verbosity = parser.isSet(quiet)     ? Verbosity::Quiet
                      : parser.isSet(verbose) ? Verbosity::Verbose
                                              : Verbosity::Normal;
  return std::nullopt;
}

int run(Console& console, int argc, char** argv) {
  Request request;
  if (std::optional<int> done = parse(console, request, argc, argv)) return *done;
  if (request.verbosity == Verbosity::Verbose)
    QLoggingCategory::setFilterRules(QStringLiteral("zorvaflash.*.debug=true"));

  CliServices services;
  CommandContext context{services.core(), services.benchFile()};
  RunPrinter printer(services.core().engine, console, request.json, request.verbosity);
  services.startHistory();
  const int code = request.command == u"list" ? listDevices(context, printer)
                   : request.command == u"watch"
                       ? watchDevices(context, printer)
                       : updateDevices(context, printer, request.serials, request.confirmed);
  // What the start's settling found is said before the exit, while the printer lives.
  services.finishHistory();
  return code;
}

}  // namespace

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// A standard descriptor left closed would be taken by the next file opened (the history, the
// lock), and the output would be written into it: each gets /dev/null.
void keepStandardDescriptorsTaken() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (!isOpen(fd)) {
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
}

// The history command writes through stdio: whether its output was lost other than to a reader
// that went away (a pipe without reader polls as an error).
bool stdioOutputFailed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return false;
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return !(::poll(&out, 1, 0) == 1 && (out.revents & POLLERR));
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputClosed = !isOpen(STDOUT_FILENO);
  keepStandardDescriptorsTaken();
  // A reader that goes away (`| head -1`) makes writes fail; it must not end the process in the
  // middle of a device.
  std::signal(SIGPIPE, SIG_IGN);
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zorvaflash-update"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZORVAFLASH_VERSION));
  useProgramNameInMessages();
  const auto translations = installTranslations(QLocale());
  if (outputClosed) {
    // Nothing is done whose results nobody could read.
    const QString why =
        UpdateCommand::tr("zorvaflash-update: standard output is closed; nothing was done.");
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    return kSomeFailed;
  }

  // A live line needs a terminal that can redraw one; any other gets plain lines.
  Console console(::isatty(STDOUT_FILENO) == 1 &&
                  terminalRedrawsLines(qEnvironmentVariable("TERM")));
  int code;
  {
    const Console::MessageRoute messages(console);
    code = run(console, argc, argv);
  }
  bool written = console.finish();
  if (stdioOutputFailed()) {
    std::fprintf(stderr, "%s\n",
                 UpdateCommand::tr("zorvaflash-update: the output could not be written.")
                     .toLocal8Bit()
                     .constData());
    written = false;
  }
  // Results that could not be written are a failure, unless the code already says one.
  return code == 0 && !written ? kSomeFailed : code;
}
