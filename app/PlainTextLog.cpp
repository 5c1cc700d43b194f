// The log's pacing, its view, and its context menu request.
#include "app/PlainTextLog.h"

#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Mouse moves and releases fall to the default, so merely crossing the editor does not force out
// the whole backlog.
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

// Around one change of the document: the view follows the new text only when it showed the end
// and nothing was selected; otherwise the view and the user's selection stay as they were.
class PlainTextLog::ViewKeeper {
 public:
  explicit ViewKeeper(QPlainTextEdit* edit) : m_edit(edit) {
    const QTextCursor user = m_edit->textCursor();
    m_selected = user.hasSelection();
    m_anchor = user.anchor();
    m_position = user.position();
    const QScrollBar* bar = m_edit->verticalScrollBar();
    m_vertical = bar->value();
    m_horizontal = m_edit->horizontalScrollBar()->value();
    // Taken before the write, since new text raises the maximum. At 120 of 120 the view follows to
    // 135 when the log grows; at 80 it stays at 80. A log that fits the view has 0 of 0 and
    // follows too.
    m_follow = m_vertical == bar->maximum() && !m_selected;
  }
  ~ViewKeeper() {
    // Text inserted at a cursor's position pushes it along, so a selection reaching the end would
    // grow. Setting the anchor first and then moving with KeepAnchor also restores the selection's
    // direction.
    if (m_selected) {
      const QTextCursor now = m_edit->textCursor();
      if (now.anchor() != m_anchor || now.position() != m_position) {
        QTextCursor restored(m_edit->document());
        restored.setPosition(m_anchor);
        restored.setPosition(m_position, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(restored);
      }
    }
    // Scroll bars come last because setTextCursor() may scroll to make the cursor visible.
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setValue(m_follow ? bar->maximum() : m_vertical);
    m_edit->horizontalScrollBar()->setValue(m_horizontal);
  }
  ViewKeeper(const ViewKeeper&) = delete;
  ViewKeeper& operator=(const ViewKeeper&) = delete;

 private:
  QPlainTextEdit* m_edit;
  bool m_selected;
  int m_anchor;
  int m_position;
  int m_vertical;
  int m_horizontal;
  bool m_follow;
};

PlainTextLog::PlainTextLog(QPlainTextEdit* edit)
    : QObject(edit),
      m_edit(edit),
      m_document(edit->document()),
      m_menu(edit, [this] { return text(); }) {
  // Undo would take back the program's output along with the user's edits.
  m_edit->document()->setUndoRedoEnabled(false);
  // Both are watched because keys arrive at the editor, while mouse and wheel events arrive at its
  // viewport.
  m_edit->installEventFilter(this);
  m_edit->viewport()->installEventFilter(this);
  m_frame.setSingleShot(true);
  connect(&m_frame, &QTimer::timeout, this, [this] {
    // An unfinished write goes on at the next pass of the event loop, which lets input and
    // repaints in between slices.
    if (!writeSome(QDeadlineTimer(kWriteMs))) m_frame.start(0);
  });
  // The signal fires for the log's own writes as well as for the user's edits.
  connect(m_edit->document(), &QTextDocument::contentsChange, this,
          [this] { m_document.documentChanged(); });
}

// Counts waiting lines too, so no flush is needed: 40 written and 3 waiting give 43.
int PlainTextLog::count() const { return m_document.lineCount() + m_backlog.lines(); }

QString PlainTextLog::lastLine() const {
  return m_backlog.isEmpty() ? m_document.lastLine() : m_backlog.lastLine();
}

void PlainTextLog::extendLastLine(QStringView text) {
  if (text.isEmpty()) return;
  // The line to extend may already be in the document, so the backlog is given its text as well.
  m_backlog.extendLastLine(text, m_document.lastLine());
  scheduleFlush();
}

void PlainTextLog::appendLine(const QString& line) {
  m_backlog.appendLine(line);
  scheduleFlush();
}

void PlainTextLog::scheduleFlush() {
  // A running timer is not restarted, or a steady stream would keep postponing the write. Lines
  // arriving at 0, 10 and 20 ms all wait for the tick due at 25 ms.
  if (!m_frame.isActive()) m_frame.start(kFrameMs);
}

void PlainTextLog::flush() {
  m_frame.stop();
  writeSome(QDeadlineTimer(QDeadlineTimer::Forever));
}

bool PlainTextLog::writeSome(const QDeadlineTimer& deadline) {
  if (m_backlog.isEmpty()) return true;
  // Declared before the writes so that its destructor runs after endWrites() and restores the view
  // against the finished document.
  const ViewKeeper view(m_edit);
  m_document.beginWrites();
  const bool all = m_backlog.writeInto(m_document, deadline);
  m_document.endWrites();
  return all;
}

QString PlainTextLog::text() {
  flush();
  return m_document.text();
}

bool PlainTextLog::eventFilter(QObject* watched, QEvent* event) {
  // False lets the event continue to the editor, after the flush below if it is user input. Only
  // the context menu request is swallowed, which keeps the editor's own menu from opening.
  if (!isUserInput(event->type())) return false;
  flush();
  if (event->type() != QEvent::ContextMenu) return false;
  const auto* request = static_cast<QContextMenuEvent*>(event);
  QPoint viewportPos = request->pos();
  // A request from the keyboard opens at the text cursor rather than the mouse. One that arrived
  // at the editor is converted to viewport coordinates, which the menu expects.
  if (request->reason() == QContextMenuEvent::Keyboard)
    viewportPos = m_edit->cursorRect().center();
  else if (watched == m_edit)
    viewportPos = m_edit->viewport()->mapFrom(m_edit, viewportPos);
  const QPoint globalPos = request->reason() == QContextMenuEvent::Keyboard
                               ? m_edit->viewport()->mapToGlobal(viewportPos)
                               : request->globalPos();
  m_menu.popup(viewportPos, globalPos);
  return true;
}

QMenu* PlainTextLog::createContextMenu(const QPoint& viewportPos) {
  flush();
  return m_menu.create(viewportPos);
}
