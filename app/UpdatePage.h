// The wizard's last page: Start Upgrade, the status line, the progress bar and the log that the
// flashing libraries' output scrolls into; it follows the update engine's run.
#pragma once

#include <QStringList>

#include "app/WizardPage.h"

class PlainTextLog;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class UpdateEngine;
struct UpdateCore;

class UpdatePage : public WizardPage {
  Q_OBJECT

 public:
  explicit UpdatePage(UpdateCore& core, QWidget* parent = nullptr);

  // Start Upgrade: programs the selected devices.
  void ProgramBtnClick();

  // Shows the text and tells assistive tools that the status changed.
  void setStatusText(const QString& text);
  void setProgramEnabled(bool enabled);
  // Library output: continues the log's open line, adds whole lines, may leave a line open.
  void appendOutput(const QString& text);
  // The status line holds the run's result: assistive tools hear of it, and with `takeFocus`
  // (when the run did not succeed) the result takes the focus.
  void showResult(bool takeFocus);

  void setRunning(bool running) override;
  Yielding yielding() const override;
  QList<QWidget*> tabChain() const override;
  void finishAfterFirstFrame() override;

 signals:
  // "Update History..." in the log's context menu.
  void historyRequested();

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(UpdateEngine& engine);
  void describeForAssistiveTools();
  void setProgress(int finished, int count);
  // The device in hand, or at the end what the run achieved; empty for the percentage.
  void setProgressText(const QString& text);
  // A line of the program's own: never continues library output.
  void appendOwnLine(const QString& line);
  // When a device has ended its output so far is put on screen, as much as one frame's work
  // allows; a long backlog follows frame by frame.
  void showOutputSoFar();
  void colourLog();
  // The status box ends where the progress bar ends, beside a button `buttonWidth` wide.
  void fitStatusLabel(int buttonWidth);
  // The first lines of a saved log: now, this program, the folder and the devices of the run.
  QStringList saveHeader() const;

  UpdateCore& m_core;
  QPushButton* m_programButton = nullptr;
  QLabel* m_statusCaption = nullptr;
  QLabel* m_statusLabel = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QPlainTextEdit* m_logView = nullptr;
  PlainTextLog* m_log = nullptr;
  int m_gapAfterButton = 0;  // between Start Upgrade and the caption
  int m_captionRoom = 0;     // from the caption's left to the status box
};
