// The wizard's steps: the first page at start-up, Next, Back, the double click on the device
// list, Close, and the page rules that set the buttons after every page change.
#pragma once

#include <QString>
#include <QTimer>

#include <memory>

#include "app/ReadmeText.h"
#include "app/WizardView.h"

class TextFileReading;

class WizardNavigation {
 public:
  explicit WizardNavigation(WizardView& view);

  WizardNavigation(const WizardNavigation&) = delete;
  WizardNavigation& operator=(const WizardNavigation&) = delete;
  ~WizardNavigation();

  // The tail of showing the window: page 0 active, page rules run, readme
  // opened and loaded into the emptied readme text. The start of the readme is there at once;
  // the rest follows in steps of at most kReadmeStepMs, with the window responsive meanwhile.
  void ShowFirstPage(const QString& readmeFileName = QStringLiteral("readme.txt"));
  bool isLoadingReadme() const;

  void PageControlChange();
  void NextBtnClick();
  void BackBtnClick();
  void ListViewDblClick();
  void CloseBtnClick();

  // After a successful run: from now on Next closes the window.
  void setFinished() { m_finished = true; }
  bool finished() const { return m_finished; }

  static constexpr int kReadmeStepMs = 8;

 private:
  void goToPage(int index);
  void loadReadmeStep();

  WizardView& m_view;
  bool m_finished = false;
  ReadmeText m_readmeText;
  std::unique_ptr<TextFileReading> m_readme;
  QTimer m_readmeTimer;
};
