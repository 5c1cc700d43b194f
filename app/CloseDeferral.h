// Keeps a window on screen while a run goes on: a request to close it is held back and carried
// out when the run has ended.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class CloseDeferral : public QObject {
 public:
  // `window` may be null: then nothing is held back.
  explicit CloseDeferral(QWidget* window);
  // Closes the window if a close was requested meanwhile.
  ~CloseDeferral() override;
  CloseDeferral(const CloseDeferral&) = delete;
  CloseDeferral& operator=(const CloseDeferral&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_window;
  bool m_closeRequested = false;
};
