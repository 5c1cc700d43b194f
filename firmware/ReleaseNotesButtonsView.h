// The release-notes page's buttons as the rebuild sees them; the window's page is one
// implementation, tests use a recording fake.
#pragma once

#include <QRect>
#include <QString>

class ReleaseNotesButtonsView {
 public:
  virtual ~ReleaseNotesButtonsView() = default;
  // Destroys every button of the previous build.
  virtual void removeAllButtons() = 0;
  // A visible button that opens the release notes of the firmware folder `tag`; `geometry` is
  // its place on the page at 96 dpi and the default font.
  virtual void addButton(const QString& tag, const QString& caption, const QRect& geometry) = 0;
};
