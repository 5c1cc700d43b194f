// The readme page's controls and layout, and the choice of another folder.
#include "app/ReadmePage.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "app/DesignScale.h"
#include "app/FittedButton.h"
#include "app/PageLayout.h"

namespace {

// A line of the page that wraps rather than widening the fixed-size window, and shows a folder's
// name as it is, never as markup.
QLabel* plainMessage() {
  auto* result = new QLabel;
  result->setTextFormat(Qt::PlainText);
  result->setWordWrap(true);
  result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return result;
}

}  // namespace

ReadmePage::ReadmePage(QWidget* parent) : QWidget(parent) {
  const DesignScale scale;
  setWindowTitle(tr("Readme"));
  titleLabel = label(tr("Firmware Update Instructions"), scale.font(kTahoma, 13, true));
  header = headerPanel(titleLabel, scale(41), scale(8));
  readmeView = new QPlainTextEdit;
  readmeView->setFont(scale.font(kCourierNew, 12));
  readmeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  readmeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  readmeView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  readmeView->setTabChangesFocus(true);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addWidget(header);
  page->addWidget(readmeView, 1);
}

void ReadmePage::appendText(const QString& text) {
  QTextCursor end(readmeView->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}

void ReadmePage::addFolderChoice() {
  if (folderChoice) return;
  const DesignScale scale;
  folderChoice = new QWidget;
  folderMessage = plainMessage();
  chooseFolderButton = new FittedButton(tr("&Choose Folder..."), scale(75, 25));
  recentFoldersButton = new FittedButton(tr("&Recent Folders"), scale(75, 25));
  recentFoldersMenu = new QMenu(recentFoldersButton);
  recentFoldersButton->setMenu(recentFoldersMenu);
  folderProblem = plainMessage();
  folderProblem->hide();

  QBoxLayout* buttons = boxLayout(QBoxLayout::LeftToRight, nullptr, {}, scale(19));
  buttons->addWidget(chooseFolderButton);
  buttons->addWidget(recentFoldersButton);
  buttons->addStretch(1);
  QBoxLayout* choice =
      boxLayout(QBoxLayout::TopToBottom, folderChoice, {scale(8), 0, scale(8), scale(8)}, scale(8));
  choice->addWidget(folderMessage);
  choice->addLayout(buttons);
  choice->addWidget(folderProblem);
  folderChoice->hide();
  auto* page = static_cast<QBoxLayout*>(layout());
  page->insertWidget(page->indexOf(readmeView), folderChoice);

  connect(chooseFolderButton, &QPushButton::clicked, this, &ReadmePage::openFolderDialog);
  // The most recent folder is ready for Enter.
  connect(recentFoldersMenu, &QMenu::aboutToShow, this, [this] {
    if (!recentFoldersMenu->actions().isEmpty())
      recentFoldersMenu->setActiveAction(recentFoldersMenu->actions().constFirst());
  });
  // The choice is carried out once the menu has closed, as the dialog's is.
  connect(recentFoldersMenu, &QMenu::triggered, this, [this](QAction* action) {
    QMetaObject::invokeMethod(
        this, [this, folder = action->data().toString()] { emit folderChosen(folder); },
        Qt::QueuedConnection);
  });
}

void ReadmePage::offerFolders(const QString& current, const QStringList& recent) {
  addFolderChoice();
  m_current = current;
  folderMessage->setText(tr("The folder %1 holds no firmware: no update instructions (readme.txt) "
                            "and no firmware package. Choose the folder that holds the firmware.")
                             .arg(QDir::toNativeSeparators(current)));
  recentFoldersMenu->clear();
  for (const QString& folder : recent) {
    QString caption = QDir::toNativeSeparators(folder);
    // An ampersand in a folder's name is part of the name, not a shortcut.
    caption.replace(u'&', QStringLiteral("&&"));
    recentFoldersMenu->addAction(caption)->setData(folder);
  }
  recentFoldersButton->setVisible(!recent.isEmpty());
  folderProblem->clear();
  folderProblem->hide();
  folderChoice->show();
}

void ReadmePage::hideFolderChoice() {
  if (folderChoice) folderChoice->hide();
}

void ReadmePage::showFolderProblem(const QString& text) {
  addFolderChoice();
  folderProblem->setText(text);
  folderProblem->show();
  folderChoice->show();
}

QFileDialog* ReadmePage::folderDialog() const { return m_folderDialog; }

// Opened without a loop of its own: the window goes on repainting and handling device changes
// while the dialog is open, and the choice arrives once the dialog has closed.
void ReadmePage::openFolderDialog() {
  if (m_folderDialog) return;  // one at a time
  auto* dialog = new QFileDialog(this, tr("Choose the Firmware Folder"), m_current);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &ReadmePage::folderChosen,
          Qt::QueuedConnection);
  m_folderDialog = dialog;
  dialog->open();
}
