// Close requests of the window are ignored and remembered while the deferral lives.
#include "app/CloseDeferral.h"

#include <QCloseEvent>

CloseDeferral::CloseDeferral(QWidget* window) : m_window(window) {
  if (m_window != nullptr) m_window->installEventFilter(this);
}

CloseDeferral::~CloseDeferral() {
  if (m_window == nullptr) return;
  m_window->removeEventFilter(this);
  if (m_closeRequested) m_window->close();
}

bool CloseDeferral::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::Close) return false;
  m_closeRequested = true;
  event->ignore();
  return true;
}
