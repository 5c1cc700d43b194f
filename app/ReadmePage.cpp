// The readme page's controls and layout, and the choice of another folder.
#include "app/ReadmePage.h"

#include <QAction>
#include <QCoreApplication>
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

using namespace Qt::StringLiterals;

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

ReadmePage::ReadmePage(QWidget* parent) : WizardPage(parent) {
  const DesignScale scale;
  setWindowTitle(tr("Readme"));
  m_title = label(tr("Firmware Update Instructions"), scale.font(kTahoma, 13, true));
  m_header = headerPanel(m_title, scale(41), scale(8));
  m_readmeView = new QPlainTextEdit;
  m_readmeView->setFont(scale.font(kCourierNew, 12));
  m_readmeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_readmeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_readmeView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_readmeView->setTabChangesFocus(true);
  QBoxLayout* page = boxLayout(QBoxLayout::TopToBottom, this, {});
  page->addWidget(m_header);
  page->addWidget(m_readmeView, 1);

  m_header->setObjectName(u"header"_s);
  m_title->setObjectName(u"titleLabel"_s);
  m_readmeView->setObjectName(u"readmeView"_s);
  // Named under the window's translation context, where their translations are kept.
  setAccessibleName(QCoreApplication::translate("WizardWindow", "Readme"));
  m_readmeView->setAccessibleName(
      QCoreApplication::translate("WizardWindow", "Firmware update instructions"));
  m_readmeView->setAccessibleDescription(QCoreApplication::translate(
      "WizardWindow", "The instructions from readme.txt in the working folder"));
}

void ReadmePage::clearText() { m_readmeView->clear(); }

void ReadmePage::appendText(const QString& text) {
  QTextCursor end(m_readmeView->document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
}

void ReadmePage::addFolderChoice() {
  if (m_folderChoice) return;
  const DesignScale scale;
  m_folderChoice = new QWidget;
  m_folderMessage = plainMessage();
  m_chooseFolderButton = new FittedButton(tr("&Choose Folder..."), scale(75, 25));
  m_recentFoldersButton = new FittedButton(tr("&Recent Folders"), scale(75, 25));
  m_recentFoldersMenu = new QMenu(m_recentFoldersButton);
  m_recentFoldersButton->setMenu(m_recentFoldersMenu);
  m_folderProblem = plainMessage();
  m_folderProblem->hide();
  m_folderChoice->setObjectName(u"folderChoice"_s);
  m_folderMessage->setObjectName(u"folderMessage"_s);
  m_chooseFolderButton->setObjectName(u"chooseFolderButton"_s);
  m_recentFoldersButton->setObjectName(u"recentFoldersButton"_s);
  m_recentFoldersMenu->setObjectName(u"recentFoldersMenu"_s);
  m_folderProblem->setObjectName(u"folderProblem"_s);

  QBoxLayout* buttons = boxLayout(QBoxLayout::LeftToRight, nullptr, {}, scale(19));
  buttons->addWidget(m_chooseFolderButton);
  buttons->addWidget(m_recentFoldersButton);
  buttons->addStretch(1);
  QBoxLayout* choice = boxLayout(QBoxLayout::TopToBottom, m_folderChoice,
                                 {scale(8), 0, scale(8), scale(8)}, scale(8));
  choice->addWidget(m_folderMessage);
  choice->addLayout(buttons);
  choice->addWidget(m_folderProblem);
  m_folderChoice->hide();
  auto* page = static_cast<QBoxLayout*>(layout());
  page->insertWidget(page->indexOf(m_readmeView), m_folderChoice);

  connect(m_chooseFolderButton, &QPushButton::clicked, this, &ReadmePage::openFolderDialog);
  // The most recent folder is ready for Enter.
  connect(m_recentFoldersMenu, &QMenu::aboutToShow, this, [this] {
    if (!m_recentFoldersMenu->actions().isEmpty())
      m_recentFoldersMenu->setActiveAction(m_recentFoldersMenu->actions().constFirst());
  });
  // The choice is carried out once the menu has closed, as the dialog's is.
  connect(m_recentFoldersMenu, &QMenu::triggered, this, [this](QAction* action) {
    QMetaObject::invokeMethod(
        this, [this, folder = action->data().toString()] { emit folderChosen(folder); },
        Qt::QueuedConnection);
  });
}

void ReadmePage::offerFolders(const QString& current, const QStringList& recent) {
  addFolderChoice();
  m_current = current;
  m_folderMessage->setText(
      tr("The folder %1 holds no firmware: no update instructions (readme.txt) "
         "and no firmware package. Choose the folder that holds the firmware.")
          .arg(QDir::toNativeSeparators(current)));
  m_recentFoldersMenu->clear();
  for (const QString& folder : recent) {
    QString caption = QDir::toNativeSeparators(folder);
    // An ampersand in a folder's name is part of the name, not a shortcut.
    caption.replace(u'&', QStringLiteral("&&"));
    m_recentFoldersMenu->addAction(caption)->setData(folder);
  }
  m_recentFoldersButton->setVisible(!recent.isEmpty());
  m_folderProblem->clear();
  m_folderProblem->hide();
  m_folderChoice->show();
}

void ReadmePage::hideFolderChoice() {
  if (m_folderChoice) m_folderChoice->hide();
}

bool ReadmePage::offersFolderChoice() const {
  return m_folderChoice && !m_folderChoice->isHidden();
}

void ReadmePage::showFolderProblem(const QString& text) {
  addFolderChoice();
  m_folderProblem->setText(text);
  m_folderProblem->show();
  m_folderChoice->show();
}

QFileDialog* ReadmePage::folderDialog() const { return m_folderDialog; }

// The working folder must not change under a run.
void ReadmePage::setRunning(bool running) {
  if (m_folderChoice) m_folderChoice->setEnabled(!running);
}

WizardPage::Yielding ReadmePage::yielding() const { return {{m_readmeView}, {}, {}}; }

// The folder choice sits above the readme.
QList<QWidget*> ReadmePage::tabChain() const {
  if (!m_folderChoice) return {m_readmeView};
  return {m_chooseFolderButton, m_recentFoldersButton, m_readmeView};
}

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
