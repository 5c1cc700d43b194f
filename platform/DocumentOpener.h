// Opens a document with the desktop's association for its type.
#pragma once

#include <QString>

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Does not wait for the viewer and reports nothing when the document cannot be opened.
  virtual void open(const QString& path) = 0;
};

// Hands a local file to the desktop as a file URL: never through a shell command line.
class DesktopDocumentOpener : public DocumentOpener {
 public:
  void open(const QString& path) override;
};
