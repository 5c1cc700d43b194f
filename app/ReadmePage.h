// The wizard's first page: the update instructions from readme.txt, and where the working folder
// holds no firmware, the means to choose the folder that does.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class ReadmePage : public QWidget {
  Q_OBJECT

 public:
  explicit ReadmePage(QWidget* parent = nullptr);

  // Adds text at the end of the readme; a line feed starts a new line.
  void appendText(const QString& text);

  // Creates the controls that offer another folder, hidden until offerFolders(). Only a window
  // that can change its folder has them.
  void addFolderChoice();
  // Says that `current` holds no firmware and offers the folder dialog and the `recent` folders.
  void offerFolders(const QString& current, const QStringList& recent);
  void hideFolderChoice();
  // Says why the folder the user chose could not be entered, under the choice.
  void showFolderProblem(const QString& text);
  // The folder dialog while it is open.
  QFileDialog* folderDialog() const;

  QFrame* header = nullptr;
  QLabel* titleLabel = nullptr;
  QPlainTextEdit* readmeView = nullptr;
  // The folder choice; null until addFolderChoice().
  QWidget* folderChoice = nullptr;
  QLabel* folderMessage = nullptr;
  QPushButton* chooseFolderButton = nullptr;
  QPushButton* recentFoldersButton = nullptr;
  QMenu* recentFoldersMenu = nullptr;
  QLabel* folderProblem = nullptr;

 signals:
  // The user chose `folder`, in the dialog or among the recent ones.
  void folderChosen(const QString& folder);

 private:
  void openFolderDialog();

  QString m_current;
  QPointer<QFileDialog> m_folderDialog;
};
