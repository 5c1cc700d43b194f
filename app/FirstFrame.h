// Work that the first frame of a window does not show, done once that frame is on screen, so
// that it does not delay it.
#pragma once

#include <functional>

class QWidget;

// `work` runs once, in the event loop's next turn after `window` has first painted; never if
// the window is gone by then.
void afterFirstFrame(QWidget& window, std::function<void()> work);
