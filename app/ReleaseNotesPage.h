// The wizard's third page: one button per firmware family among the selected devices, each
// opening that family's release notes. The buttons are made afresh each time the page is entered.
#pragma once

#include <QStringList>

#include <memory>

#include "app/WizardPage.h"
#include "firmware/PackageResolver.h"

class CurrentFolder;
class DeviceRows;
class DocumentOpener;
class QLabel;
class WidgetReleaseNotesButtons;

class ReleaseNotesPage : public WizardPage {
  Q_OBJECT

 public:
  ReleaseNotesPage(const DeviceRows& devices, PackageResolver& packages, CurrentFolder& folder,
                   DocumentOpener& opener, QWidget* parent = nullptr);
  ~ReleaseNotesPage() override;

  // UpdateReleaseNotesButtons: one button per firmware folder among the selected devices.
  void enter() override;

 private:
  const DeviceRows& m_devices;
  PackageResolver& m_packages;
  QLabel* m_title = nullptr;
  QLabel* m_hint = nullptr;
  std::unique_ptr<WidgetReleaseNotesButtons> m_buttons;
};
