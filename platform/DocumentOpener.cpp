// Document opening through QDesktopServices.
#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopDocumentOpener::open(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
