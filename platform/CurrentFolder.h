// The process's current folder, read and changed; a failed change is an error for the caller.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CurrentFolder {
 public:
  virtual ~CurrentFolder() = default;
  virtual QString get() const = 0;
  // Throws FolderError when the folder cannot be entered; the current folder is then unchanged.
  virtual void set(const QString& folder) = 0;
  // The folder as the system names it. A name need not be valid in the locale's encoding, and
  // get() would then have replaced some of its bytes: going back to a folder goes by these.
  virtual QByteArray native() const { return QFile::encodeName(get()); }
  // Enters a folder that native() named; throws FolderError as set() does.
  virtual void setNative(const QByteArray& folder) { set(QFile::decodeName(folder)); }
};

class ProcessCurrentFolder : public CurrentFolder {
 public:
  QString get() const override;
  void set(const QString& folder) override;
  QByteArray native() const override;
  void setNative(const QByteArray& folder) override;
};

// The bytes of the command-line argument that Qt gave as `decoded` (QCoreApplication::arguments()
// replaces the bytes that are not valid text): an argument of its own, or the value of a
// "--name=value" one; the last such argument wins. `decoded` itself when none matches.
QByteArray nativeArgument(const QString& decoded, int argc, char** argv);
