// A page of the wizard: it owns its controls, names them for assistive tools and follows the
// engine itself; the shell only says when the page is entered and when a run holds the window.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;

class WizardPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // The page has just become the showing one, after the shell's page rules have run.
  virtual void enter() {}
  // While a run goes on, nothing on the page may change what the run works on.
  virtual void setRunning(bool running) { Q_UNUSED(running); }

  // The controls that give way where the screen is too small for the designed window: views
  // that may get shorter, bars that may get narrower, labels that may wrap.
  struct Yielding {
    QList<QWidget*> shorter;
    QList<QWidget*> narrower;
    QList<QLabel*> wrapping;
  };
  virtual Yielding yielding() const { return {}; }
  // The page's controls in the order Tab visits them.
  virtual QList<QWidget*> tabChain() const { return {}; }
  // The window's first frame is on screen: what the page left until then (a font that frame
  // does not draw) comes now.
  virtual void finishAfterFirstFrame() {}

  // A page whose size is held back reports none, so that the window can be fitted from the
  // page it shows without laying out this one; releasing it makes it measure itself again.
  void holdBackSize(bool held);
  bool isSizeHeldBack() const { return m_sizeHeldBack; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 private:
  bool m_sizeHeldBack = false;
};
