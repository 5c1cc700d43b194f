// The wizard's steps: the first page at start-up, Next, Back, the double click on the device
// list, Close, and the page rules that set the buttons after every page change.
#pragma once

#include <QString>

#include <functional>

#include "app/WizardView.h"

class WizardNavigation {
 public:
  // `finished` is the window's flag for a successful programming run, read at every Next;
  // `updateReleaseNotesButtons` rebuilds the release-notes page on each arrival there.
  WizardNavigation(WizardView& view, const bool& finished,
                   std::function<void()> updateReleaseNotesButtons);

  // The tail of showing the window: page tabs hidden, page 0 active, page rules run, readme
  // loaded into the emptied readme text.
  void ShowFirstPage(const QString& readmeFileName = QStringLiteral("readme.txt"));

  void PageControlChange();
  void NextBtnClick();
  void BackBtnClick();
  void ListViewDblClick();
  void CloseBtnClick();

  static constexpr int kReleaseNotesPage = 2;

 private:
  void goToPage(int index);

  WizardView& m_view;
  const bool& m_finished;
  std::function<void()> m_updateReleaseNotesButtons;
};
