// The log's buffer, its document, and its context menu.
#include "programming/PlainTextLog.h"

#include <QCoreApplication>

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

#include "programming/LogFile.h"

namespace {

// QTextCursor::insertText turns these into block or frame boundaries.
QString shownText(const QString& line) {
  QString shown = line;
  shown.remove(u'\r');
  for (QChar& c : shown)
    if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
      c = QChar::ReplacementCharacter;
  return shown;
}

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

// One change of the document: the view follows the new text only when it showed the end and
// nothing was selected; otherwise the view and the user's selection stay as they were.
class PlainTextLog::Change {
 public:
  explicit Change(PlainTextLog& log) : m_edit(log.m_edit) {
    const QTextCursor user = m_edit->textCursor();
    m_selected = user.hasSelection();
    m_anchor = user.anchor();
    m_position = user.position();
    const QScrollBar* bar = m_edit->verticalScrollBar();
    m_vertical = bar->value();
    m_horizontal = m_edit->horizontalScrollBar()->value();
    m_follow = m_vertical == bar->maximum() && !m_selected;
  }
  ~Change() {
    if (m_selected) {
      const QTextCursor now = m_edit->textCursor();
      if (now.anchor() != m_anchor || now.position() != m_position) {
        QTextCursor restored(m_edit->document());
        restored.setPosition(m_anchor);
        restored.setPosition(m_position, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(restored);
      }
    }
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setValue(m_follow ? bar->maximum() : m_vertical);
    m_edit->horizontalScrollBar()->setValue(m_horizontal);
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

 private:
  QPlainTextEdit* m_edit;
  bool m_selected;
  int m_anchor;
  int m_position;
  int m_vertical;
  int m_horizontal;
  bool m_follow;
};

PlainTextLog::PlainTextLog(QPlainTextEdit* edit) : QObject(edit), m_edit(edit) {
  // Undo would take back the program's output along with the user's edits.
  m_edit->document()->setUndoRedoEnabled(false);
  m_edit->installEventFilter(this);
  m_edit->viewport()->installEventFilter(this);
  m_frame.setSingleShot(true);
  m_frame.setInterval(kFrameMs);
  connect(&m_frame, &QTimer::timeout, this, &PlainTextLog::flush);
}

int PlainTextLog::documentLines() const {
  const QTextDocument* document = m_edit->document();
  // A block's length counts its separator as well.
  return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0);
}

QTextBlock PlainTextLog::lineBlock(int i) const { return m_edit->document()->findBlockByNumber(i); }

int PlainTextLog::count() const { return documentLines() + m_pendingLines; }

QString PlainTextLog::lastLine() const {
  if (m_pendingLines > 0)
    return m_pending.sliced(m_lastPendingLineStart, m_pending.size() - 1 - m_lastPendingLineStart);
  if (m_lastLineReplacement) return *m_lastLineReplacement;
  const int n = documentLines();
  return n > 0 ? lineBlock(n - 1).text() : QString();
}

void PlainTextLog::replaceLastLine(const QString& line) {
  if (m_pendingLines > 0) {
    m_pending.truncate(m_lastPendingLineStart);
    m_pending += shownText(line) + u'\n';
  } else if (documentLines() > 0) {
    m_lastLineReplacement = shownText(line);
    scheduleFlush();
  } else {
    appendLine(line);
  }
}

void PlainTextLog::appendLine(const QString& line) {
  // Text typed by the user after the last line break is a line of its own.
  if (m_pendingLines == 0 && m_edit->document()->lastBlock().length() > 1) m_pending = u'\n';
  m_lastPendingLineStart = m_pending.size();
  m_pending += shownText(line) + u'\n';
  ++m_pendingLines;
  scheduleFlush();
}

void PlainTextLog::scheduleFlush() {
  if (!m_frame.isActive()) m_frame.start();
}

void PlainTextLog::flush() {
  m_frame.stop();
  if (!m_lastLineReplacement && m_pending.isEmpty()) return;
  Change change(*this);
  if (m_lastLineReplacement) {
    const QTextBlock block = lineBlock(documentLines() - 1);
    const QString current = block.text();
    QTextCursor cursor(block);
    if (m_lastLineReplacement->startsWith(current)) {
      // The usual case, an open line continued: only the new text is inserted.
      cursor.movePosition(QTextCursor::EndOfBlock);
      cursor.insertText(m_lastLineReplacement->sliced(current.size()));
    } else {
      cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      cursor.insertText(*m_lastLineReplacement);
    }
    m_lastLineReplacement.reset();
  }
  if (!m_pending.isEmpty()) {
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pending);
    m_pending.clear();
    m_pendingLines = 0;
    m_lastPendingLineStart = 0;
  }
}

QString PlainTextLog::text() {
  flush();
  QString all;
  const int n = documentLines();
  QTextBlock block = m_edit->document()->firstBlock();
  for (int i = 0; i < n; ++i, block = block.next()) all += block.text() + u'\n';
  return all;
}

bool PlainTextLog::eventFilter(QObject* watched, QEvent* event) {
  if (!isUserInput(event->type())) return false;
  flush();
  if (event->type() != QEvent::ContextMenu) return false;
  const auto* request = static_cast<QContextMenuEvent*>(event);
  QPoint viewportPos = request->pos();
  if (request->reason() == QContextMenuEvent::Keyboard)
    viewportPos = m_edit->cursorRect().center();
  else if (watched == m_edit)
    viewportPos = m_edit->viewport()->mapFrom(m_edit, viewportPos);
  const QPoint globalPos = request->reason() == QContextMenuEvent::Keyboard
                               ? m_edit->viewport()->mapToGlobal(viewportPos)
                               : request->globalPos();
  showContextMenu(viewportPos, globalPos);
  return true;
}

QMenu* PlainTextLog::createContextMenu(const QPoint& viewportPos) {
  flush();
  QMenu* menu = m_edit->createStandardContextMenu(viewportPos);
  menu->addSeparator();
  QAction* save = menu->addAction(QCoreApplication::translate("PlainTextLog", "Save Log As..."));
  connect(save, &QAction::triggered, this, &PlainTextLog::saveAs);
  return menu;
}

void PlainTextLog::showContextMenu(const QPoint& viewportPos, const QPoint& globalPos) {
  const std::unique_ptr<QMenu> menu(createContextMenu(viewportPos));
  menu->exec(globalPos);
}

void PlainTextLog::saveAs() {
  QWidget* window = m_edit->window();
  const QString path = QFileDialog::getSaveFileName(
      window, QCoreApplication::translate("PlainTextLog", "Save Log As"), QString(),
      QCoreApplication::translate("PlainTextLog", "Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  const QString error = saveLogFile(path, text());
  if (error.isEmpty()) return;
  QMessageBox::warning(
      window, QCoreApplication::translate("PlainTextLog", "Save Log As"),
      QCoreApplication::translate("PlainTextLog", "The log could not be saved to %1:\n%2")
          .arg(QDir::toNativeSeparators(path), error));
}
