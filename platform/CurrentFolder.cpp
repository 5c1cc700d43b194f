// The process-wide current folder, by its bytes: any folder that exists can be entered and left.
#include "platform/CurrentFolder.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

[[noreturn]] void throwCannotEnter(const QString& folder, int reason) {
  // The message names the folder and the system's reason, for the log of the run.
  throw FolderError("cannot enter the folder \"" + folder.toStdString() +
                    "\": " + (reason != 0 ? std::strerror(reason) : "unknown reason"));
}

}  // namespace

QString ProcessCurrentFolder::get() const { return QFile::decodeName(native()); }

void ProcessCurrentFolder::set(const QString& folder) { setNative(QFile::encodeName(folder)); }

QByteArray ProcessCurrentFolder::native() const {
  // getcwd fails only when the folder has been removed or its name cannot be had; Qt's answer
  // (an empty path) is kept then.
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return QFile::encodeName(QDir::currentPath());
    buffer.resize(buffer.size() * 2);
  }
  return QByteArray(buffer.c_str());
}

void ProcessCurrentFolder::setNative(const QByteArray& folder) {
  if (::chdir(folder.constData()) == 0) return;
  throwCannotEnter(QFile::decodeName(folder), errno);
}

QByteArray nativeArgument(const QString& decoded, int argc, char** argv) {
  for (int i = argc - 1; i > 0; --i) {
    const QByteArray argument(argv[i]);
    if (QString::fromLocal8Bit(argument) == decoded) return argument;
    const qsizetype equals = argument.indexOf('=');
    if (argument.startsWith("--") && equals > 0 &&
        QString::fromLocal8Bit(argument.sliced(equals + 1)) == decoded)
      return argument.sliced(equals + 1);
  }
  return QFile::encodeName(decoded);
}
