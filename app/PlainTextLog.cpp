// The log's buffer, its document, and its context menu.
#include "app/PlainTextLog.h"

#include <QCoreApplication>

#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "platform/PlainTextBlocks.h"
#include "programming/LogFile.h"

namespace {

// Marks the blocks of a line after its first, and on the first block keeps the line as it was
// received when the shown text differs from it.
class LogBlock : public QTextBlockUserData {
 public:
  bool continuation = false;
  qsizetype shownLength = 0;  // a line of another length has been edited by the user
  bool endsWithCr = false;    // received as the shown text and a CR
  QString received;
};

LogBlock* logBlock(const QTextBlock& block) { return static_cast<LogBlock*>(block.userData()); }

bool isContinuation(const QTextBlock& block) {
  const LogBlock* data = logBlock(block);
  return data && data->continuation;
}

// Characters that are not shown as they are: CR moves the column, the others are breaks.
int oddCharacters(QStringView text) {
  int n = 0;
  for (const QChar c : text)
    if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar(0xFDD0) || c == QChar(0xFDD1))
      ++n;
  return n;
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

PlainTextLog::PlainTextLog(QPlainTextEdit* edit)
    : QObject(edit), m_edit(edit), m_writer(edit->document()) {
  // Undo would take back the program's output along with the user's edits.
  m_edit->document()->setUndoRedoEnabled(false);
  m_edit->installEventFilter(this);
  m_edit->viewport()->installEventFilter(this);
  m_frame.setSingleShot(true);
  connect(&m_frame, &QTimer::timeout, this, [this] {
    if (!writeSome(QDeadlineTimer(kWriteMs))) m_frame.start(0);
  });
  connect(m_edit->document(), &QTextDocument::contentsChange, this, [this] {
    if (!m_writing) m_userEdited = true;
  });
}

int PlainTextLog::documentLines() const {
  const QTextDocument* document = m_edit->document();
  // A block's length counts its separator as well.
  return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0);
}

int PlainTextLog::count() const {
  if (m_userEdited) const_cast<PlainTextLog*>(this)->followUserEdits();
  return documentLines() - m_continuationBlocks + m_unwrittenLines;
}

QString PlainTextLog::lastLine() const {
  if (m_userEdited) const_cast<PlainTextLog*>(this)->followUserEdits();
  return m_lastLine;
}

void PlainTextLog::extendLastLine(QStringView text) {
  if (text.isEmpty()) return;
  if (m_userEdited) followUserEdits();
  m_unwritten += text;
  m_lastLine += text;
  scheduleFlush();
}

void PlainTextLog::appendLine(const QString& line) {
  if (m_userEdited) followUserEdits();
  if (m_unwrittenStartsLine || !m_unwritten.isEmpty()) {
    m_unwritten += u'\n' + line;
  } else {
    m_unwritten = line;
    m_unwrittenStartsLine = true;
  }
  ++m_unwrittenLines;
  m_lastLine = line;
  scheduleFlush();
}

void PlainTextLog::scheduleFlush() {
  if (!m_frame.isActive()) m_frame.start(kFrameMs);
}

void PlainTextLog::flush() {
  m_frame.stop();
  writeSome(QDeadlineTimer(QDeadlineTimer::Forever));
}

// Takes the document as the user left it: its last line, as shown, is the line to continue.
void PlainTextLog::followUserEdits() {
  m_userEdited = false;
  const QScopedValueRollback writing(m_writing, true);
  const QTextDocument* document = m_edit->document();
  // Text typed after the last line break is a line of its own, without a break after it.
  m_lineEndsDocument = document->lastBlock().length() > 1;
  m_continuationBlocks = 0;
  for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
    if (isContinuation(block)) ++m_continuationBlocks;
  m_documentLine.clear();
  m_documentLineOddChars = 0;
  m_column = m_shownLength = 0;
  m_lineFirstBlock = -1;
  if (documentLines() > 0) {
    const QTextBlock last = lastLineBlock();
    QTextBlock first = last;
    while (isContinuation(first) && first.previous().isValid()) first = first.previous();
    for (QTextBlock block = first; block != last.next(); block = block.next())
      m_documentLine += block.text();
    m_lineFirstBlock = first.blockNumber();
    m_shownLength = m_column = m_documentLine.size();
  }
  // Anything received after the edit is still unwritten and already in m_lastLine.
  if (m_unwritten.isEmpty() && !m_unwrittenStartsLine) {
    m_lastLine = m_documentLine;
  }
}

bool PlainTextLog::writeSome(const QDeadlineTimer& deadline) {
  if (m_userEdited) followUserEdits();
  if (!m_unwrittenStartsLine && m_unwritten.isEmpty()) return true;
  Change change(*this);
  const QScopedValueRollback writing(m_writing, true);
  // One change for the editor's layout, which then lays out only the blocks it shows.
  m_writer.beginEditBlock();
  // A slice of a long line: small enough to look at the clock often.
  constexpr qsizetype kSlice = 4 * kMaxBlockChars;
  qsizetype pos = 0;
  do {
    if (m_unwrittenStartsLine || m_lineFirstBlock < 0) {
      if (m_lineFirstBlock >= 0) closeLine();
      startLine();
      if (m_unwrittenStartsLine) --m_unwrittenLines;
      m_unwrittenStartsLine = false;
    }
    const QStringView slice =
        QStringView(m_unwritten).sliced(pos, std::min(kSlice, m_unwritten.size() - pos));
    const qsizetype lf = slice.indexOf(u'\n');
    writeToLine(lf < 0 ? slice : slice.first(lf));
    pos += lf < 0 ? slice.size() : lf;
    if (lf >= 0) {
      ++pos;
      m_unwrittenStartsLine = true;
    } else if (pos == m_unwritten.size()) {
      break;
    }
  } while (!deadline.hasExpired());
  m_writer.endEditBlock();
  m_unwritten.remove(0, pos);
  return !m_unwrittenStartsLine && m_unwritten.isEmpty();
}

void PlainTextLog::startLine() {
  const QTextBlock last = m_edit->document()->lastBlock();
  m_writer.setPosition(last.position() + last.length() - 1);
  if (last.length() > 1) m_writer.insertBlock();
  m_writer.insertBlock();
  m_lineFirstBlock = m_edit->document()->blockCount() - 2;
  m_lineEndsDocument = false;
  m_column = m_shownLength = 0;
}

// Keeps the line as received on its first block when the document shows it otherwise.
void PlainTextLog::closeLine() {
  if (m_documentLineOddChars > 0) {
    QTextBlock first = m_edit->document()->findBlockByNumber(m_lineFirstBlock);
    auto* data = new LogBlock;
    data->shownLength = m_shownLength;
    if (m_documentLineOddChars == 1 && m_documentLine.endsWith(u'\r'))
      data->endsWithCr = true;  // the usual CR LF: no copy of the line needed
    else
      data->received = m_documentLine;
    first.setUserData(data);
  }
  m_documentLine.clear();
  m_documentLineOddChars = 0;
}

void PlainTextLog::writeToLine(QStringView text) {
  m_documentLine += text;
  m_documentLineOddChars += oddCharacters(text);
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r') continue;
    const QString shown = withoutBreaks(text.sliced(start, i - start));
    const qsizetype over = std::min(shown.size(), m_shownLength - m_column);
    if (over > 0) overwrite(m_column, QStringView(shown).first(over));
    if (over < shown.size()) appendToLine(QStringView(shown).sliced(over));
    m_column += shown.size();
    m_shownLength = std::max(m_shownLength, m_column);
    if (i < text.size()) m_column = 0;  // a carriage return
    start = i + 1;
  }
}

void PlainTextLog::overwrite(qsizetype column, QStringView shown) {
  QTextBlock block = m_edit->document()->findBlockByNumber(m_lineFirstBlock);
  while (column >= block.length() - 1) {
    column -= block.length() - 1;
    block = block.next();
  }
  while (!shown.isEmpty()) {
    const qsizetype n = std::min<qsizetype>(shown.size(), block.length() - 1 - column);
    m_writer.setPosition(block.position() + static_cast<int>(column));
    m_writer.setPosition(block.position() + static_cast<int>(column + n), QTextCursor::KeepAnchor);
    m_writer.insertText(shown.first(n).toString());
    shown = shown.sliced(n);
    block = block.next();
    column = 0;
  }
}

QTextBlock PlainTextLog::lastLineBlock() const {
  const QTextBlock last = m_edit->document()->lastBlock();
  return m_lineEndsDocument ? last : last.previous();
}

void PlainTextLog::appendToLine(QStringView shown) {
  const QTextBlock last = lastLineBlock();
  m_writer.setPosition(last.position() + last.length() - 1);
  qsizetype room = kMaxBlockChars - (last.length() - 1);
  while (!shown.isEmpty()) {
    if (room <= 0) {
      m_writer.insertBlock();
      auto* data = new LogBlock;
      data->continuation = true;
      m_writer.block().setUserData(data);
      ++m_continuationBlocks;
      room = kMaxBlockChars;
    }
    const qsizetype n = std::min(room, shown.size());
    m_writer.insertText(shown.first(n).toString());
    shown = shown.sliced(n);
    room -= n;
  }
}

QString PlainTextLog::text() {
  flush();
  QString all;
  const QTextDocument* document = m_edit->document();
  const QTextBlock end =
      documentLines() == document->blockCount() ? QTextBlock() : document->lastBlock();
  for (QTextBlock block = document->firstBlock(); block.isValid() && block != end;) {
    const QTextBlock first = block;
    QString shown = block.text();
    for (block = block.next(); block.isValid() && block != end && isContinuation(block);
         block = block.next())
      shown += block.text();
    const LogBlock* data = logBlock(first);
    if (first.blockNumber() == m_lineFirstBlock && m_documentLineOddChars > 0)
      all += m_documentLine;
    else if (!data || data->continuation || data->shownLength != shown.size())
      all += shown;  // as shown, or as the user edited it
    else if (data->endsWithCr)
      all += shown + u'\r';
    else
      all += data->received;
    all += u'\n';
  }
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
  for (QAction* action : std::as_const(m_menuActions))
    if (action != nullptr) menu->addAction(action);
  QAction* save = menu->addAction(QCoreApplication::translate("PlainTextLog", "Save Log As..."));
  connect(save, &QAction::triggered, this, &PlainTextLog::saveAs);
  return menu;
}

void PlainTextLog::showContextMenu(const QPoint& viewportPos, const QPoint& globalPos) {
  // Not exec(): a menu left open must not hold a programming run that waits in the event loop.
  QMenu* menu = createContextMenu(viewportPos);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}

void PlainTextLog::saveAs() {
  auto* dialog = new QFileDialog(
      m_edit->window(), QCoreApplication::translate("PlainTextLog", "Save Log As"), QString(),
      QCoreApplication::translate("PlainTextLog", "Text files (*.txt);;All files (*)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &PlainTextLog::save);
  dialog->open();
}

void PlainTextLog::save(const QString& path) {
  const QString error = saveLogFile(path, text());
  if (error.isEmpty()) return;
  auto* box = new QMessageBox(
      QMessageBox::Warning, QCoreApplication::translate("PlainTextLog", "Save Log As"),
      QCoreApplication::translate("PlainTextLog", "The log could not be saved to %1:\n%2")
          .arg(QDir::toNativeSeparators(path), error),
      QMessageBox::Ok, m_edit->window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
