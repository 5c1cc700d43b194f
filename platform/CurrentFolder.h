// The process's current folder, read and changed; a failed change is an error for the caller.
#pragma once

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
};

class ProcessCurrentFolder : public CurrentFolder {
 public:
  QString get() const override;
  void set(const QString& folder) override;
};
