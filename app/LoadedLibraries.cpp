// The libraries' files, asked of the loader through a function of each (dladdr).
#include "app/LoadedLibraries.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include "devices/qeldrv32.h"
#include "firmware/dunro_flash.h"
#include "firmware/zorva_flash.h"

namespace {

QString loadedFrom(void* symbol, const char* name) {
  Dl_info info{};
  if (dladdr(symbol, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0')
    return QDir::cleanPath(QFile::decodeName(info.dli_fname));  // "bin/../lib" as "lib"
  return QString::fromLatin1(name);
}

}  // namespace

QStringList loadedMakerLibraries() {
  return {loadedFrom(reinterpret_cast<void*>(&qelInitializeLibrary), "libqeldrv32.so"),
          loadedFrom(reinterpret_cast<void*>(&DoProgram), "libdunro_flash.so"),
          loadedFrom(reinterpret_cast<void*>(&DoProgramZorva), "libzorva_flash.so")};
}
