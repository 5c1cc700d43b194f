// zorvaflash-update history: the recorded updates from the configured store, newest first, in
// the results block's words, as JSON lines with stable codes or as CSV; the newest per serial;
// or a summary per bench, day, hour, firmware or device.
#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

struct StoreAddress;

// Adds the history's options (--serial, --device, --since, --summary ...) to `parser`.
void addHistoryOptions(QCommandLineParser& parser);
// Runs the command with what `parser` read; `arguments` are those after the command. Exit
// status 0; 1 when the store cannot be read (said on `err`); 2 for wrong usage.
int historyCommand(const QCommandLineParser& parser, const QStringList& arguments, bool json,
                   FILE* out = stdout, FILE* err = stderr);
