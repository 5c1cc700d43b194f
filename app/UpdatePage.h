// The wizard's last page: Start Upgrade, the status line, the progress bar and the log that the
// flashing libraries' output scrolls into.
#pragma once

#include <QWidget>

class PlainTextLog;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class UpdatePage : public QWidget {
  Q_OBJECT

 public:
  explicit UpdatePage(QWidget* parent = nullptr);

  // Shows the text and tells assistive tools that the status changed.
  void setStatusText(const QString& text);
  void setProgress(int finished, int count);
  // The device in hand, or at the end what the run achieved; empty for the percentage.
  void setProgressText(const QString& text);
  // Library output: continues the log's open line, adds whole lines, may leave a line open.
  void appendOutput(const QString& text);
  // A line of the program's own: never continues library output.
  void appendOwnLine(const QString& line);
  // When a device has ended its output so far is put on screen, as much as one frame's work
  // allows; a long backlog follows frame by frame.
  void showOutputSoFar();
  // The first output of a run starts a new line, whatever the previous run left open.
  void startRun();

  QPushButton* programButton = nullptr;
  QLabel* statusCaption = nullptr;
  QLabel* statusLabel = nullptr;
  QProgressBar* progressBar = nullptr;
  QPlainTextEdit* logView = nullptr;
  PlainTextLog* log = nullptr;
  // "Update History..." in the log's context menu: within reach after any run.
  QAction* historyAction = nullptr;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void colourLog();
};
