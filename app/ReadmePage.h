// The wizard's first page: the update instructions from readme.txt, and where the working folder
// holds no firmware, the means to choose the folder that does.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/WizardPage.h"

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class ReadmePage : public WizardPage {
  Q_OBJECT

 public:
  explicit ReadmePage(QWidget* parent = nullptr);

  void clearText();
  // Adds text at the end of the readme; a line feed starts a new line.
  void appendText(const QString& text);

  // Creates the controls that offer another folder, hidden until offerFolders(). Only a window
  // that can change its folder has them.
  void addFolderChoice();
  // Says that `current` holds no firmware and offers the folder dialog and the `recent` folders.
  void offerFolders(const QString& current, const QStringList& recent);
  void hideFolderChoice();
  bool offersFolderChoice() const;
  // Says why the folder the user chose could not be entered, under the choice.
  void showFolderProblem(const QString& text);
  // The folder dialog while it is open.
  QFileDialog* folderDialog() const;

  void setRunning(bool running) override;
  Yielding yielding() const override;
  QList<QWidget*> tabChain() const override;

 signals:
  // The user chose `folder`, in the dialog or among the recent ones.
  void folderChosen(const QString& folder);

 private:
  void openFolderDialog();

  QFrame* m_header = nullptr;
  QLabel* m_title = nullptr;
  QPlainTextEdit* m_readmeView = nullptr;
  // The folder choice; null until addFolderChoice().
  QWidget* m_folderChoice = nullptr;
  QLabel* m_folderMessage = nullptr;
  QPushButton* m_chooseFolderButton = nullptr;
  QPushButton* m_recentFoldersButton = nullptr;
  QMenu* m_recentFoldersMenu = nullptr;
  QLabel* m_folderProblem = nullptr;

  QString m_current;
  QPointer<QFileDialog> m_folderDialog;
};
