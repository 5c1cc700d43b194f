// Libraries loaded when first needed rather than at the program's start: a command that never
// plays a tone, watches for devices, holds a run or reads the history does not pay for loading
// and relocating what those need. Once loaded, a library stays for the life of the process.
#pragma once

#include <QLibrary>
#include <QString>

// Sets `function` to the function `name` of `library`; null when it has none.
template <typename Function>
void resolveFunction(QLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.resolve(name));
}

// The function `entry` of this program's own module `name` (e.g. "zorvaflash_logind"), built
// beside it and installed in its private folder with the maker's libraries; null when it cannot
// be loaded, with the reason in `problem`.
QFunctionPointer moduleFunction(const QString& name, const char* entry, QString* problem);
