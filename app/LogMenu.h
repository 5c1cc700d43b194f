// The log's context menu and "Save Log As...".
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;

// Held by the log, whose editor it serves.
class LogMenu : public QObject {
 public:
  // `text` gives the whole log as it is to be saved.
  LogMenu(QPlainTextEdit* edit, std::function<QString()> text);

  // Offered in the menu, just before "Save Log As...".
  void addAction(QAction* action) { m_actions.append(action); }
  // The editor's entries that can act on this log, the added actions and "Save Log As...", the
  // last entry; the caller owns it.
  QMenu* create(const QPoint& viewportPos);
  // Opens the menu without waiting for it: a menu left open must not hold a programming run
  // that waits in the event loop.
  void popup(const QPoint& viewportPos, const QPoint& globalPos);
  // Asks for a file without waiting for the answer: a programming run goes on meanwhile, and
  // the log as it is when the user confirms is saved. The dialog offers a name with the date and
  // time, and ".txt" is added to a name typed without a suffix.
  void saveAs();
  // The lines the saved file starts with (LogFile's header), asked for when it is written;
  // none without it. The log on screen does not show them.
  void setHeader(std::function<QStringList()> header) { m_header = std::move(header); }

 private:
  void save(const QString& path);

  QPlainTextEdit* m_edit;
  std::function<QString()> m_text;
  std::function<QStringList()> m_header;
  QList<QPointer<QAction>> m_actions;
};
