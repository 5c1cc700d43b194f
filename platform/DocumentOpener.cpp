// Document opening through QDesktopServices.
#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

DocumentOpener::Result DesktopDocumentOpener::open(const QString& path) {
  // The desktop's opener runs apart from us and reports a missing file to nobody: asked first,
  // the user can be told.
  if (!QFileInfo(path).isFile()) return Result::Missing;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? Result::Opened : Result::NoViewer;
}
