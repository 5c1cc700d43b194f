// What the wizard's page rules and navigation need of the window: pages, the bottom bar's
// buttons, the update page's status line and Start button, the readme text, closing.
#pragma once

#include <QString>

class WizardView {
 public:
  virtual ~WizardView() = default;

  virtual int pageCount() const = 0;
  virtual int activePageIndex() const = 0;
  // Shows that page and hides the one before; runs no page rules.
  virtual void setActivePageIndex(int index) = 0;
  virtual bool isUpdateSheetActive() const = 0;
  // Tells the showing page that it has been entered (the release-notes page rebuilds its
  // buttons); called after the page rules.
  virtual void enterActivePage() = 0;

  virtual void setNextEnabled(bool enabled) = 0;
  virtual void setBackEnabled(bool enabled) = 0;
  virtual void setProgramEnabled(bool enabled) = 0;
  virtual void setStatusText(const QString& text) = 0;

  // Selected rows of the device list.
  virtual int selectedDeviceCount() const = 0;

  virtual void clearReadme() = 0;
  // Adds text at the end of the readme; a line feed starts a new line.
  virtual void appendReadmeText(const QString& text) = 0;

  // Asks the message loop to end; the caller goes on with what it was doing.
  virtual void closeWindow() = 0;
};
