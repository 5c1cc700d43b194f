// The log's context menu: what the editor offers that can act, the added actions, saving.
#include "app/LogMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <utility>

#include "programming/LogFile.h"

// Builds the log's context menu on top of the editor's standard one, and saves the log through
// dialogs that are opened without waiting for an answer. popup shows the menu that create has
// built; its last entry leads to saveAs, and the path accepted there reaches save. The text is
// fetched through m_text only at that point, so lines logged while the dialog was open are in the
// file too.
LogMenu::LogMenu(QPlainTextEdit* edit, std::function<QString()> text)
    : m_edit(edit), m_text(std::move(text)) {}

QMenu* LogMenu::create(const QPoint& viewportPos) {
  QMenu* menu = m_edit->createStandardContextMenu(viewportPos);
  // The log keeps no undo history, and an editing entry that cannot act now is only noise;
  // Copy and Select All stay whatever the selection.
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    const bool always = name == u"edit-copy" || name == u"select-all";
    // actions() gives a list of its own, so taking an entry out of the menu does not disturb the
    // loop.
    if (!always && !action->isSeparator() && !action->isEnabled()) menu->removeAction(action);
  }
  menu->addSeparator();
  for (QAction* action : std::as_const(m_actions))
    if (action != nullptr) menu->addAction(action);
  QAction* save = menu->addAction(QCoreApplication::translate("PlainTextLog", "Save Log As..."));
  connect(save, &QAction::triggered, this, &LogMenu::saveAs);
  return menu;
}

void LogMenu::popup(const QPoint& viewportPos, const QPoint& globalPos) {
  QMenu* menu = create(viewportPos);
  // create leaves the menu to its caller, so here it is made to delete itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}

void LogMenu::saveAs() {
  auto* dialog = new QFileDialog(
      m_edit->window(), QCoreApplication::translate("PlainTextLog", "Save Log As"), QString(),
      QCoreApplication::translate("PlainTextLog", "Text files (*.txt);;All files (*)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(QStringLiteral("txt"));
  dialog->selectFile(defaultLogFileName(QDateTime::currentDateTime()));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &LogMenu::save);
  dialog->open();
}

void LogMenu::save(const QString& chosen) {
  // The desktop's own dialog may not add the suffix itself.
  const QString path = withTextSuffix(chosen);
  QString text = m_text();
  if (m_header) text.prepend(m_header().join(u'\n') + u'\n');
  const QString error = saveLogFile(path, text);
  if (error.isEmpty()) return;
  auto* box = new QMessageBox(
      QMessageBox::Warning, QCoreApplication::translate("PlainTextLog", "Save Log As"),
      QCoreApplication::translate("PlainTextLog", "The log could not be saved to %1:\n%2")
          .arg(QDir::toNativeSeparators(path), error),
      QMessageBox::Ok, m_edit->window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
