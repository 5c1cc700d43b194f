// Modules are found relative to the program, as its RUNPATH finds the maker's libraries: a bare
// name given to dlopen would search the RUNPATH of the caller, which is Qt Core here (and the
// sanitizers' runtime in a sanitizer build), not the program.
#include "platform/OnDemandLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QFunctionPointer moduleFunction(const QString& name, const char* entry, QString* problem) {
  const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/" ZORVAFLASH_MODULE_FOLDER "/lib") + name +
                                       QStringLiteral(".so"));
  // QLibrary's own error for a missing file names the last variant of the name it tried.
  if (!QFileInfo::exists(path)) {
    if (problem != nullptr)
      *problem = QCoreApplication::translate("OnDemandLibrary", "%1 is missing").arg(path);
    return nullptr;
  }
  QLibrary module(path);
  QFunctionPointer function = module.load() ? module.resolve(entry) : nullptr;
  if (function == nullptr && problem != nullptr) *problem = module.errorString();
  return function;
}
