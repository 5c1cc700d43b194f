// Wizard navigation: page steps bounded to the existing pages, and the page rules.
#include "app/WizardNavigation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include "app/TextFileLoader.h"

WizardNavigation::WizardNavigation(WizardView& view) : m_view(view) {
  m_readmeTimer.setInterval(0);
  QObject::connect(&m_readmeTimer, &QTimer::timeout, [this] { loadReadmeStep(); });
}

WizardNavigation::~WizardNavigation() = default;

void WizardNavigation::ShowFirstPage(const QString& readmeFileName) {
  m_view.setActivePageIndex(0);
  PageControlChange();
  m_view.clearReadme();
  m_readmeText = ReadmeText();
  // Opened now, while the current folder is the working folder.
  m_readme = std::make_unique<TextFileReading>(
      readmeFileName, [this](const QString& text, bool ends) { m_readmeText.add(text, ends); });
  loadReadmeStep();
  if (m_readme) m_readmeTimer.start();
}

bool WizardNavigation::isLoadingReadme() const { return m_readme != nullptr; }

void WizardNavigation::loadReadmeStep() {
  // Small pieces, each put on screen at once, until the step's time is used up.
  constexpr qint64 kPieceBytes = 64 * 1024;
  QElapsedTimer step;
  step.start();
  bool more = true;
  while (more && !step.hasExpired(kReadmeStepMs)) {
    more = m_readme->readMore(kPieceBytes);
    const QString text = m_readmeText.take();
    if (!text.isEmpty()) m_view.appendReadmeText(text);
  }
  if (more) return;
  m_readmeTimer.stop();
  m_readme.reset();
}

void WizardNavigation::PageControlChange() {
  const int page = m_view.activePageIndex();
  m_view.setNextEnabled(page < m_view.pageCount() - 1);
  m_view.setBackEnabled(page > 0);
  // Decided on arrival only: a later rebuild of the device list leaves this as it is.
  if (m_view.isUpdateSheetActive()) {
    const bool anySelected = m_view.selectedDeviceCount() > 0;
    m_view.setStatusText(
        anySelected
            ? QCoreApplication::translate("WizardNavigation", "Ready to start programming...")
            : QCoreApplication::translate("WizardNavigation", "No devices are selected."));
    m_view.setProgramEnabled(anySelected);
  }
  m_view.enterActivePage();
}

void WizardNavigation::NextBtnClick() {
  // Closing only asks the message loop to end, so the step below still happens.
  if (m_finished) m_view.closeWindow();
  goToPage(m_view.activePageIndex() + 1);
}

void WizardNavigation::BackBtnClick() { goToPage(m_view.activePageIndex() - 1); }

void WizardNavigation::ListViewDblClick() { NextBtnClick(); }

void WizardNavigation::CloseBtnClick() { m_view.closeWindow(); }

void WizardNavigation::goToPage(int index) {
  m_view.setActivePageIndex(std::clamp(index, 0, m_view.pageCount() - 1));
  PageControlChange();
}
