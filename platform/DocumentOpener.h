// Opens a document with the desktop's association for its type.
#pragma once

#include <QString>

class DocumentOpener {
 public:
  enum class Result {
    Opened,    // handed to the desktop; whether a viewer shows it is the desktop's affair
    Missing,   // no such file: nothing was started
    NoViewer,  // the desktop has no program to hand documents to, or it could not be started
  };

  virtual ~DocumentOpener() = default;
  // Does not wait for the viewer.
  virtual Result open(const QString& path) = 0;
};

// Hands a local file to the desktop as a file URL: never through a shell command line.
class DesktopDocumentOpener : public DocumentOpener {
 public:
  Result open(const QString& path) override;
};
