// What the shell's completion asks of zorvaflash-update (the hidden option --complete): the
// commands, the options, and the serials of the attached devices, read from the interface
// library's enumeration alone: no identity read, no package match, no history, no lock.
#pragma once

#include <QStringList>

class DriverLibrary;

// The commands, one word each.
QStringList completionCommands();
// The options in `helpText` (QCommandLineParser's), each name on its own; one that takes a value
// ends with '='.
QStringList completionOptions(const QString& helpText);
// The serials of the devices the update command would list, in the library's order.
QStringList completionSerials(DriverLibrary& library);
