// What a programming run does to the window, beyond what running one worker does.
#pragma once

#include <QString>

#include "programming/ProgramNonblocking.h"

class RunView : public ProgramView {
 public:
  virtual void setStatusText(const QString& text) = 0;
  virtual void setCloseEnabled(bool enabled) = 0;
  // Hides Back, then Next.
  virtual void hideBackAndNext() = 0;
  // Start Upgrade stops being the default button; Close becomes the default button and is
  // enabled, shown and given the focus.
  virtual void makeCloseTheDefault() = 0;
  // Handles pending events once, so that the status text shows before the tones.
  virtual void processPendingMessages() = 0;
  // Devices finished of the devices selected.
  virtual void setProgress(int finished, int selected) = 0;
  // The progress bar's text: the device in hand, or at the end how many were updated.
  virtual void setProgressText(const QString& text) = 0;
  // The window's rebuild of the device list; does nothing while DoNotUpdateList is set.
  virtual void UpdateDeviceList() = 0;
  virtual void setDoNotUpdateList(bool on) = 0;
  // From now on Next closes the window.
  virtual void setFinished() = 0;
};
