// Fits the wizard's fixed-size window to the screen: the designed size, or larger where the
// controls need it (a large font, a long translation), but never larger than the screen's work
// area with the window's frame; there the pages' yielding controls give way. The window is
// placed inside the work area, and fitted once more when the window manager's frame is known.
#pragma once

#include <QObject>
#include <QSize>

#include <vector>

#include "app/WizardPage.h"

class QLabel;
class QStackedWidget;

class WindowFitting : public QObject {
 public:
  // `window` and `pages` must outlive this object; `yielding` gathers the pages' controls that
  // give way, each at its designed extent now.
  WindowFitting(QWidget& window, QStackedWidget& pages, QSize designed,
                const WizardPage::Yielding& yielding);

  void fit();
  void place();
  // The window has been shown, fitted and placed: from now on its first activation with a
  // frame fits and places it again.
  void fitAndPlaceShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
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
  bool m_shown = false;
  bool m_framed = false;  // the window manager's frame has been measured
};
