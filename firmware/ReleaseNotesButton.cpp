// Opening a firmware folder's release notes with the desktop's viewer, and saying so when that
// cannot be done: otherwise the click would seem to do nothing.
#include "firmware/ReleaseNotesButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStringList>

#include "firmware/ReleaseNotes.h"

TReleaseNotesButton::TReleaseNotesButton(CurrentFolder& folder, DocumentOpener& opener,
                                         QWidget* parent)
    : QPushButton(parent), m_folder(folder), m_opener(opener) {
  connect(this, &QPushButton::clicked, this, &TReleaseNotesButton::ButtonClick);
}

namespace {

QString problemText(const DocumentOpener::Outcome& outcome, const QString& shown) {
  switch (outcome.result) {
    case DocumentOpener::Result::Opened:
      return {};
    case DocumentOpener::Result::Missing:
      return QCoreApplication::translate("ReleaseNotes", "Cannot open %1: there is no such file.")
          .arg(shown);
    case DocumentOpener::Result::NoViewer:
      break;
  }
  QStringList lines{
      QCoreApplication::translate("ReleaseNotes",
                                  "Cannot open %1: the desktop has no program to open it with.")
          .arg(shown)};
  if (!outcome.detail.isEmpty()) lines << outcome.detail;
  lines << QCoreApplication::translate(
      "ReleaseNotes",
      "To read release notes here, install xdg-utils and a program that shows text files.");
  return lines.join(u'\n');
}

}  // namespace

void TReleaseNotesButton::ButtonClick() {
  const QString path = releaseNotesPath(m_folder.get(), DeviceType);
  const QString shown = QDir::toNativeSeparators(path);
  // The click is done: Enter goes on to the next page rather than opening the notes again.
  if (window()->focusWidget() == this && parentWidget() != nullptr)
    parentWidget()->setFocus(Qt::OtherFocusReason);
  m_opener.open(path, [button = QPointer(this), shown](const DocumentOpener::Outcome& outcome) {
    // The page may have been rebuilt while the opener ran.
    if (button) emit button->reported(problemText(outcome, shown));
  });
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
