// zorvaflash-update: lists the attached devices and updates them from the firmware folder, for
// scripts and production lines; the same update engine as the wizard, without a display.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliServices.h"
#include "cli/Commands.h"
#include "cli/HistoryCommand.h"
#include "cli/RunPrinter.h"
#include "platform/CurrentFolder.h"

namespace {

const char* const kDescription =
    "Updates the firmware of attached Vandrel CAN interfaces from the packages of a firmware "
    "folder, with the same steps as the wizard.\n"
    "\n"
    "Commands:\n"
    "  list                      the attached devices and the package that fits each\n"
    "  update --all | SERIAL...  programs the chosen devices, then restarts them all\n"
    "  watch                     updates each device plugged in while it runs, once per plug;\n"
    "                            devices present at the start are listed, not programmed\n"
    "  history                   the recorded updates, newest first (--serial, --device,\n"
    "                            --since, --limit)\n"
    "\n"
    "Exit status:\n"
    "  0    every chosen device was programmed without error and is back after its restart\n"
    "  1    at least one device failed, was not programmed or is missing after its restart\n"
    "  2    wrong usage, or no terminal to confirm on and no --yes\n"
    "  3    another update is running on this computer\n"
    "  4    no device matched\n"
    "  130  Ctrl+C (or SIGTERM, SIGHUP) ended it; the device being written was finished and\n"
    "       every chosen device restarted";

// fprintf rather than fputs: the checked variant that _FORTIFY_SOURCE builds use.
void print(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s", text.toLocal8Bit().constData());
  std::fflush(stream);
}

int usage(const QString& why) {
  print(stderr, QStringLiteral("zorvaflash-update: %1; try --help\n").arg(why));
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zorvaflash-update"));
  QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZORVAFLASH_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption folder(
      QStringLiteral("folder"),
      QStringLiteral("The firmware folder (default: the current folder)."), QStringLiteral("DIR"));
  const QCommandLineOption json(QStringLiteral("json"),
                                QStringLiteral("One JSON object per line instead of text."));
  const QCommandLineOption all(QStringLiteral("all"),
                               QStringLiteral("update: every attached device."));
  const QCommandLineOption yes(QStringLiteral("yes"),
                               QStringLiteral("update: program without asking."));
  parser.addOptions({folder, json, all, yes});
  addHistoryOptions(parser);
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, update or watch"),
                               QStringLiteral("list|update|watch"));
  parser.addPositionalArgument(QStringLiteral("SERIAL"),
                               QStringLiteral("update: a device's serial"),
                               QStringLiteral("[SERIAL...]"));
  if (!parser.parse(QCoreApplication::arguments())) return usage(parser.errorText());
  if (parser.isSet(help)) {
    print(stdout, parser.helpText());
    return 0;
  }
  if (parser.isSet(version)) {
    print(stdout,
          QStringLiteral("zorvaflash-update %1\n").arg(QCoreApplication::applicationVersion()));
    return 0;
  }

  QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) return usage(QStringLiteral("a command is missing"));
  const QString command = arguments.takeFirst();
  if (command == u"history") return historyCommand(parser, arguments, parser.isSet(json));
  const bool isUpdate = command == u"update";
  if (command != u"list" && command != u"watch" && !isUpdate)
    return usage(QStringLiteral("unknown command '%1'").arg(command));
  if (!isUpdate && !arguments.isEmpty())
    return usage(QStringLiteral("'%1' takes no argument").arg(command));
  if (!isUpdate && (parser.isSet(all) || parser.isSet(yes)))
    return usage(QStringLiteral("--all and --yes go with 'update'"));
  if (isUpdate && parser.isSet(all) == !arguments.isEmpty())
    return usage(QStringLiteral("name the devices' serials, or --all"));

  // Every relative path the libraries are given starts from the firmware folder.
  // The folder is entered by its bytes, so that a name that is not valid text works too.
  if (parser.isSet(folder)) {
    const QString dir = parser.value(folder);
    const QByteArray native = nativeArgument(dir, argc, argv);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        ::chdir(native.constData()) != 0)
      return usage(QStringLiteral("'%1' is not a folder that can be entered").arg(dir));
  }

  CliServices services;
  CommandContext context{services.core(), services.flash(), services.benchFile()};
  RunPrinter printer(services.core().engine, parser.isSet(json));
  services.startHistory();
  if (command == u"list") return listDevices(context, printer);
  if (command == u"watch") return watchDevices(context, printer);
  return updateDevices(context, printer, arguments, parser.isSet(yes));
}
