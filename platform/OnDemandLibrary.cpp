// Modules are found relative to the program, as its RUNPATH finds the maker's libraries: a bare
// name given to dlopen would search the RUNPATH of the caller, which is Qt Core here (and the
// sanitizers' runtime in a sanitizer build), not the program.
#include "platform/OnDemandLibrary.h"

#include <QCoreApplication>

QFunctionPointer moduleFunction(const QString& name, const char* entry, QString* problem) {
  QLibrary module(QCoreApplication::applicationDirPath() +
                  QStringLiteral("/" ZORVAFLASH_MODULE_FOLDER "/lib") + name +
                  QStringLiteral(".so"));
  QFunctionPointer function = module.load() ? module.resolve(entry) : nullptr;
  if (function == nullptr && problem != nullptr) *problem = module.errorString();
  return function;
}
