// Fits the wizard's fixed-size window to the screen: the designed size, or larger where the
// controls need it (a large font, a long translation), but never larger than the screen's work
// area with the window's frame; there the pages' yielding controls give way. The window is
// placed inside the work area, and fitted once more when the window manager's frame is known.
// Until told to fit every page, it measures only the page that shows: the others are laid out
// after the first frame, and the window grows then if one of them needs more room.
#pragma once

#include <QObject>
#include <QSize>

#include <vector>

#include "app/WizardPage.h"

class QLabel;
class QStackedWidget;

class WindowFitting : public QObject {
 public:
  // `window` and `pages` must outlive this object; `pages` holds WizardPages. `yielding` gathers
  // the pages' controls that give way, each at its designed extent now.
  WindowFitting(QWidget& window, QStackedWidget& pages, QSize designed,
                const WizardPage::Yielding& yielding);

  void fit();
  void place();
  // The window has been shown, fitted and placed: from now on its first activation with a
  // frame fits and places it again.
  void fitAndPlaceShown();
  // Measures the pages not shown as well, fits the window to them all and places it again if
  // that changed its size. Done at the latest when another page is shown.
  void fitEveryPage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<WizardPage*> wizardPages() const;
  QSize minimumSizeNow();
  void setWrapping(bool wrap);
  QSize measuredFrame() const;
  QSize frameAllowance() const;

  struct Designed {
    QWidget* widget;
    int extent;
  };

  QWidget& m_window;
  QStackedWidget& m_pages;
  QSize m_designed;
  std::vector<Designed> m_heightGivers;
  std::vector<Designed> m_widthGivers;
  QList<QLabel*> m_wrapping;
  bool m_everyPage = false;  // the pages not shown are measured too
  bool m_shown = false;
  bool m_framed = false;  // the window manager's frame has been measured
};
