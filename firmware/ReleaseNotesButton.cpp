// Opening a firmware folder's release notes with the desktop's viewer, and saying so when that
// cannot be done: otherwise the click would seem to do nothing.
#include "firmware/ReleaseNotesButton.h"

#include <QCoreApplication>
#include <QDir>

#include "firmware/ReleaseNotes.h"

TReleaseNotesButton::TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener,
                                         QWidget* parent)
    : QPushButton(parent), m_folder(folder), m_opener(opener) {
  connect(this, &QPushButton::clicked, this, &TReleaseNotesButton::ButtonClick);
}

void TReleaseNotesButton::ButtonClick() {
  const QString path = releaseNotesPath(m_folder.get(), DeviceType);
  const QString shown = QDir::toNativeSeparators(path);
  switch (m_opener.open(path)) {
    case DocumentOpener::Result::Opened:
      emit reported(QString());
      break;
    case DocumentOpener::Result::Missing:
      emit reported(
          QCoreApplication::translate("ReleaseNotes", "Cannot open %1: there is no such file.")
              .arg(shown));
      break;
    case DocumentOpener::Result::NoViewer:
      emit reported(
          QCoreApplication::translate("ReleaseNotes",
                                      "Cannot open %1: the desktop has no program to open it with.")
              .arg(shown));
      break;
  }
}

void TReleaseNotesButton::setDesignSize(const QSize& size) {
  m_designSize = size;
  updateGeometry();
}

QSize TReleaseNotesButton::sizeHint() const {
  QString caption = text();
  caption.remove(u'&');  // a mnemonic marker takes no room
  const QFontMetrics metrics = fontMetrics();
  // Room for the frame on either side: the caption may come close to it, not under it.
  const int margin = metrics.height() / 2;
  return m_designSize.expandedTo(
      QSize(metrics.horizontalAdvance(caption) + margin, metrics.height() + margin / 2));
}

QSize TReleaseNotesButton::minimumSizeHint() const { return sizeHint(); }
