// The log on a QPlainTextEdit: its lines, following new text, keeping the user's view and
// selection, repainting after a burst, its context menu, and saving it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimeZone>
#include <QTimer>

#include <memory>

#include "app/PlainTextLog.h"
#include "mocks/LogReceiver.h"
#include "mocks/MockFlashLibraries.h"
#include "mocks/QtPrinters.h"
#include "mocks/WaitFor.h"
#include "platform/PlainTextBlocks.h"
#include "programming/LogFile.h"
#include "programming/ProgramNonblocking.h"
#include "programming/ProgramThread.h"
#include "programming/ProgressLog.h"

namespace {

using namespace Qt::StringLiterals;

TEST(PlainTextLog, HoldsTheAssembledLinesAsReceivedAndShowsThemAsATerminalWould) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  EXPECT_EQ(log.count(), 0);

  for (const char* piece : {"Writing", " ok\n", "\n", "a\r", "\n", "bx\rc\n", "50%\r", "60%"})
    log.appendOutput(QString::fromUtf8(piece));

  EXPECT_EQ(log.count(), 5);
  EXPECT_EQ(log.lastLine(), QStringLiteral("50%\r60%"));
  EXPECT_EQ(log.text(), QStringLiteral("Writing ok\n\na\r\nbx\rc\n50%\r60%\n"));
  // A carriage return goes back to the start of the shown line.
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("Writing ok\n\na\ncx\n60%\n"));

  // An open line continued after it reached the document.
  log.extendLastLine(u" done");
  EXPECT_EQ(log.lastLine(), QStringLiteral("50%\r60% done"));
  EXPECT_EQ(log.text(), QStringLiteral("Writing ok\n\na\r\nbx\rc\n50%\r60% done\n"));
  EXPECT_EQ(edit.document()->lastBlock().previous().text(), QStringLiteral("60% done"));
}

TEST(PlainTextLog, OneEmptyLineDiffersFromAnEmptyLog) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  log.appendLine(QString());
  EXPECT_EQ(log.count(), 1);
  EXPECT_EQ(log.text(), QStringLiteral("\n"));
}

TEST(PlainTextLog, ContinuesTheLastLineAfterUserTyping) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  log.appendLine(QStringLiteral("first"));
  log.appendLine(QStringLiteral("second"));
  log.extendLastLine(u"!");
  EXPECT_EQ(log.text(), QStringLiteral("first\nsecond!\n"));

  // Text typed after the last line break is a line of its own, and the line to continue.
  QTextCursor typing(edit.document());
  typing.movePosition(QTextCursor::End);
  typing.insertText(QStringLiteral("typed"));
  EXPECT_EQ(log.count(), 3);
  EXPECT_EQ(log.lastLine(), QStringLiteral("typed"));
  log.extendLastLine(u" more");
  log.appendLine(QStringLiteral("next"));
  EXPECT_EQ(log.text(), QStringLiteral("first\nsecond!\ntyped more\nnext\n"));
}

TEST(PlainTextLog, CharactersThatWouldBreakALineAreNotTakenAsBreaks) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  log.appendLine(QStringLiteral("a\u2029b\uFDD0c\u2028d"));
  log.flush();
  EXPECT_EQ(edit.document()->blockCount(), 2);
  EXPECT_EQ(edit.document()->firstBlock().text(), QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd"));
  EXPECT_EQ(log.text(), QStringLiteral("a\u2029b\uFDD0c\u2028d\n"));
}

// A progress counter redrawn in place stays one shown line however often it is redrawn.
TEST(PlainTextLog, ARedrawnCounterIsOneUpdatingLine) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  QString received;
  for (int i = 1; i <= 500; ++i) {
    const QString piece = QStringLiteral("Writing block %1 of 500\r").arg(i, 3);
    received += piece;
    log.appendOutput(piece);
    if (i % 100 == 0) log.flush();
  }
  log.appendOutput(u"\n");
  log.flush();
  EXPECT_EQ(edit.document()->blockCount(), 2);
  EXPECT_EQ(edit.document()->firstBlock().text(), QStringLiteral("Writing block 500 of 500"));
  EXPECT_EQ(log.text(), received + u'\n');
}

// A closed line is kept in a compact form of its own; it saves exactly as it was received,
// whatever its redraws change, add or take away.
TEST(PlainTextLog, RedrawnLinesSaveExactlyAsReceived) {
  const QString wide(300, u'w');  // lengths beyond one byte of the compact form
  const QString lines[] = {
      QStringLiteral("\r"),
      QStringLiteral("\r\r\rthree returns first"),
      QStringLiteral("longer line\rshort\r\rlonger again and more\r"),
      QStringLiteral("same\rsame\rsame\r\r"),
      QStringLiteral("abc\rabXc\rbc\ra"),
      wide + u"\r" + wide + u"x" + wide + u"\r" + wide,
      QStringLiteral("Gr\u00fc\u00dfe \u4e16\u754c\r\u4e16\u754c!\r\U0001F600\r\uFFFF\u2028\r"),
      QChar(0xD800) + QStringLiteral(" lone\r") + QChar(0xDC00) + QStringLiteral(" lone\r"),
      QStringLiteral("done\rCR LF\r"),
  };
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  QString received;
  for (const QString& line : lines) {
    log.appendOutput(QString(line + u'\n'));
    received += line + u'\n';
  }
  // Enough lines to be kept in several compressed sets.
  for (int i = 0; i < 3000; ++i) {
    const QString line =
        QStringLiteral("block %1: 10%\rblock %1: 20%\rdone %2\r").arg(i).arg(i * 7);
    log.appendOutput(QString(line + u'\n'));
    received += line + u'\n';
  }
  log.appendOutput(u"open\rline");
  log.flush();
  EXPECT_EQ(log.text(), received + u"open\rline\n");
  EXPECT_EQ(log.count(), std::size(lines) + 3001);
}

// Lines of every kind, mixed so that lines needing their received text kept lie beside lines
// that need none, across many compressed sets, and cut into pieces that split lines anywhere.
struct PieceCase {
  const char* name;
  qsizetype pieceSize;  // 0: a line at a time
  int flushEvery;       // pieces
  // Writes that stop at their deadline (after one slice) in place of flushes, so that text
  // arrives while some of the last is still waiting.
  bool partialWrites = false;
};

class LinesInPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(LinesInPieces, SaveExactlyAsReceived) {
  const QString wide(kMaxBlockChars + 10, u'w');
  QString received;
  for (int i = 0; i < 700; ++i) {
    const QString n = QString::number(i);
    const QString kinds[] = {
        u"step "_s + n + u": 1%\rstep "_s + n + u": 100%"_s,  // redrawn
        u"line "_s + n + u'\r',                               // CR LF
        QString(),                                            // empty
        u"plain "_s + n,
        u"\r"_s,
        u"\r\r"_s + n,
        wide + u'\r' + n,  // redrawn over blocks of its own
    };
    received += kinds[i % std::size(kinds)] + u'\n';
  }
  received += u"open 50%\ropen 60%"_s;

  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  const PieceCase& c = GetParam();
  int pieces = 0;
  for (qsizetype at = 0; at < received.size(); ++pieces) {
    const qsizetype lf = received.indexOf(u'\n', at);
    const qsizetype end = c.pieceSize > 0 ? std::min(at + c.pieceSize, received.size())
                          : lf < 0        ? received.size()
                                          : lf + 1;
    log.appendOutput(QStringView(received).sliced(at, end - at));
    at = end;
    if (pieces % c.flushEvery != 0) continue;
    if (!c.partialWrites) {
      log.flush();
      continue;
    }
    log.writeSome(QDeadlineTimer(0));
    if (pieces % 64 == 0) {
      const qsizetype lineStart = received.lastIndexOf(u'\n', end - 1) + 1;
      ASSERT_EQ(log.lastLine(), QStringView(received).sliced(lineStart, end - lineStart));
    }
  }
  EXPECT_EQ(log.lastLine(), u"open 50%\ropen 60%"_s);
  EXPECT_EQ(log.text(), received + u'\n');
  EXPECT_EQ(log.count(), 701);
}

INSTANTIATE_TEST_SUITE_P(Pieces, LinesInPieces,
                         testing::Values(PieceCase{"LineByLine", 0, 1},
                                         PieceCase{"FiveCharacters", 5, 100},
                                         PieceCase{"FourKiB", 4096, 1},
                                         PieceCase{"AllAtOnce", 1 << 30, 1},
                                         PieceCase{"FourKiBWrittenInPart", 4096, 1, true},
                                         PieceCase{"HalfKiBWrittenInPart", 512, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line the document shows otherwise than received saves as shown once the user edits it;
// the others, before and after a line the user took away, save as received.
TEST(PlainTextLog, AnEditedLineSavesAsShownAndTheOthersAsReceived) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  log.appendOutput(u"x\na\rb\n10%\r20%\n1\r2\nlast\n");
  log.flush();
  QTextDocument* document = edit.document();
  QTextCursor user(document);
  user.setPosition(document->findBlockByNumber(1).position());
  user.setPosition(document->findBlockByNumber(2).position(), QTextCursor::KeepAnchor);
  user.removeSelectedText();  // "b"
  user.setPosition(document->findBlockByNumber(1).position());
  user.insertText(u"!"_s);  // in "20%"
  log.appendOutput(u"z\r\n"_s);
  EXPECT_EQ(log.text(), u"x\n!20%\n1\r2\nlast\nz\r\n"_s);
}

// A line of any length is laid out in blocks of bounded length, and still counts, reads and
// saves as one line.
TEST(PlainTextLog, ALongLineIsHeldInBlocksOfBoundedLength) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  QString line;
  for (int i = 0; i < 300; ++i) {
    const QString piece = QString(37, QChar(u'a' + i % 26));
    line += piece;
    log.appendOutput(piece);
    if (i % 50 == 0) log.flush();
  }
  log.appendOutput(u"\r\nnext\n");
  log.flush();

  EXPECT_EQ(log.count(), 2);
  EXPECT_EQ(log.text(), line + u"\r\nnext\n");
  int blocks = 0;
  for (QTextBlock b = edit.document()->firstBlock(); b.isValid(); b = b.next(), ++blocks)
    EXPECT_LE(b.length() - 1, kMaxBlockChars);
  EXPECT_EQ(blocks, 3 + 1 + 1);  // 11100 characters in three blocks, "next", the last break
  EXPECT_EQ(edit.toPlainText().remove(u'\n').left(line.size()), line);

  // A carriage return goes back to the start of the whole line, not of its last block.
  log.appendOutput(QString(line.size(), u'y'));
  log.appendOutput(u"\rX\n");
  log.flush();
  EXPECT_EQ(log.count(), 3);
  EXPECT_EQ(edit.toPlainText().remove(u'\n').right(line.size()),
            u'X' + QString(line.size() - 1, u'y'));
}

// A log in a shown window, of a few visible lines, that already holds more than fit.
class ShownLog : public testing::Test {
 protected:
  ShownLog() {
    edit.setGeometry(0, 0, 300, 120);
    window.resize(300, 120);
    window.show();
    for (int i = 0; i < 50; ++i) log.appendLine(QStringLiteral("line %1").arg(i));
    log.flush();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
  }
  QScrollBar& bar() { return *edit.verticalScrollBar(); }
  void appendMore() {
    for (int i = 0; i < 20; ++i) log.appendLine(QStringLiteral("more %1").arg(i));
    log.flush();
  }

  QWidget window;
  QPlainTextEdit edit{&window};
  PlainTextLog log{&edit};
};

TEST_F(ShownLog, FollowsNewTextFromTheBottom) {
  const int before = bar().maximum();
  appendMore();
  EXPECT_GT(bar().maximum(), before);
  EXPECT_EQ(bar().value(), bar().maximum());
}

TEST_F(ShownLog, KeepsTheViewWhenScrolledUp) {
  bar().setValue(5);
  appendMore();
  EXPECT_EQ(bar().value(), 5);
}

struct SelectionCase {
  const char* name;
  bool atBottom;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class ShownLogWithSelection : public ShownLog, public testing::WithParamInterface<SelectionCase> {};

TEST_P(ShownLogWithSelection, KeepsASelectionThatReachesTheEndAndTheView) {
  QTextCursor selection(edit.document());
  selection.setPosition(edit.document()->findBlockByNumber(48).position());
  selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  edit.setTextCursor(selection);
  if (!GetParam().atBottom) bar().setValue(5);
  const int anchor = edit.textCursor().anchor();
  const int position = edit.textCursor().position();
  const int value = bar().value();

  appendMore();

  EXPECT_EQ(edit.textCursor().anchor(), anchor);
  EXPECT_EQ(edit.textCursor().position(), position);
  EXPECT_EQ(bar().value(), value);
}

INSTANTIATE_TEST_SUITE_P(Views, ShownLogWithSelection,
                         testing::Values(SelectionCase{"AtTheBottom", true},
                                         SelectionCase{"ScrolledUp", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(ShownLog, ShowsNewTextWithinAFrame) {
  PaintCounter counter(edit.viewport());
  log.appendLine(QStringLiteral("newest"));
  EXPECT_TRUE(waitFor([&] {
    return edit.document()->lastBlock().previous().text() == u"newest" && counter.paints > 0;
  }));
}

TEST_F(ShownLog, DeviceOutputIsShownWhenItsProgrammingCallHasReturned) {
  testing::StrictMock<MockDunroFlashLibrary> library;
  EXPECT_CALL(library, DoProgram(1)).WillOnce([] {
    PrintfCallback("last words\n");
    return 0;
  });
  ProgramThread worker([&] { return library.DoProgram(1); });
  {
    LogReceiver receiver(log);
    ProgramNonblocking(worker);
  }
  // What the update page does when a device has ended: one frame's work, which is all of it here.
  log.writeSome(QDeadlineTimer(PlainTextLog::kWriteMs));
  EXPECT_EQ(edit.document()->lastBlock().previous().text(), QStringLiteral("last words"));
}

TEST_F(ShownLog, UserInputReachesTheWholeLog) {
  edit.moveCursor(QTextCursor::End);
  edit.setFocus();
  log.appendLine(QStringLiteral("newest"));
  QTest::keyClicks(&edit, QStringLiteral("typed"));
  EXPECT_EQ(edit.document()->lastBlock().text(), QStringLiteral("typed"));
  EXPECT_EQ(edit.document()->lastBlock().previous().text(), QStringLiteral("newest"));
}

// The log keeps no undo history, so Undo and Redo could never act; the other editing entries
// show when they can act, Copy and Select All always, and "Save Log As..." last.
TEST(PlainTextLog, ContextMenuOffersWhatCanActAndSaving) {
  QPlainTextEdit edit;
  PlainTextLog log(&edit);
  log.appendLine(QStringLiteral("text"));
  const auto entries = [&] {
    const std::unique_ptr<QMenu> menu(log.createContextMenu({1, 1}));
    QStringList names;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator())
        names << (action->objectName().isEmpty() ? action->text() : action->objectName());
    return names;
  };

  QApplication::clipboard()->clear();
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("edit-copy"), QStringLiteral("select-all"),
                                    QStringLiteral("Save Log As...")}));

  edit.selectAll();
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  EXPECT_EQ(entries(),
            (QStringList{QStringLiteral("edit-cut"), QStringLiteral("edit-copy"),
                         QStringLiteral("edit-paste"), QStringLiteral("edit-delete"),
                         QStringLiteral("select-all"), QStringLiteral("Save Log As...")}));
}

// Saving asks for a file without waiting for the answer, so a programming run waiting in the
// event loop goes on, and writes the lines as received, as they are when the user confirms.
TEST(PlainTextLog, SaveAsDoesNotWaitForTheDialogAndWritesTheLinesAsReceived) {
  QTemporaryDir dir;
  QWidget window;
  QPlainTextEdit edit(&window);
  PlainTextLog log(&edit);
  window.show();
  log.appendOutput(u"a\r\nb\rc\n");
  // Should saving wait in a dialog, this ends the wait so that the test fails instead of hanging.
  QTimer::singleShot(2000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });

  log.saveAs();

  auto* dialog = window.findChild<QFileDialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  log.appendOutput(u"later\n");
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  dialog->selectFile(path);
  QMetaObject::invokeMethod(dialog, &QDialog::accept);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("a\r\nb\rc\nlater\n"));
}

// The dialog offers a name with the time, a typed name without a suffix gets ".txt" (from the
// dialog, or afterwards where a desktop's dialog does not add it), and the file starts with the
// header lines, which the log on screen does not show.
TEST(PlainTextLog, SaveAsOffersATimedNameAddsTxtAndStartsTheFileWithTheHeader) {
  QTemporaryDir dir;
  QWidget window;
  QPlainTextEdit edit(&window);
  PlainTextLog log(&edit);
  log.setSaveHeader([] { return QStringList{u"head 1"_s, u"head 2"_s, QString()}; });
  window.show();
  log.appendOutput(u"line\n");
  log.flush();
  const QString shown = edit.toPlainText();

  struct Case {
    const char* typed;  // empty: the offered name
    const char* saved;  // the file's name
    bool fromDialog;    // through the dialog's own accept; else as a desktop dialog answers
  };
  const Case cases[] = {
      {"", "", true},
      {"mylog", "mylog.txt", true},
      {"notes.log", "notes.log", true},
      {"raw", "raw.txt", false},
      {"dotted.", "dotted.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString before = defaultLogFileName(QDateTime::currentDateTime());
    log.saveAs();
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    const QString offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    const QString after = defaultLogFileName(QDateTime::currentDateTime());
    EXPECT_TRUE(offered == before || offered == after) << offered.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^zorvaflash-log-\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.txt$"_s)
                    .match(offered)
                    .hasMatch())
        << offered.toStdString();

    const QString name = *c.typed ? QString::fromLatin1(c.typed) : offered;
    const QString expected = dir.filePath(*c.saved ? QString::fromLatin1(c.saved) : offered);
    if (c.fromDialog) {
      dialog->setDirectory(dir.path());
      dialog->selectFile(name);
      QMetaObject::invokeMethod(dialog, &QDialog::accept);
    } else {
      emit dialog->fileSelected(dir.filePath(name));
      dialog->close();
    }
    delete dialog;  // closed, it would wait for the event loop to go
    QFile saved(expected);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << expected.toStdString();
    EXPECT_EQ(saved.readAll(), QByteArray("head 1\nhead 2\n\nline\n"));
  }
  EXPECT_EQ(edit.toPlainText(), shown);
}

TEST(LogFile, NamesAndSuffixes) {
  EXPECT_EQ(defaultLogFileName(QDateTime(QDate(2027, 1, 4), QTime(4, 12, 59))),
            u"zorvaflash-log-2027-01-04-0412.txt"_s);
  const std::pair<const char*, const char*> suffixes[] = {
      {"/a/log", "/a/log.txt"},  {"/a/log.txt", "/a/log.txt"}, {"/a/log.csv", "/a/log.csv"},
      {"/a/log.", "/a/log.txt"}, {"/a.b/log", "/a.b/log.txt"}, {"/a/.hidden", "/a/.hidden"},
  };
  for (const auto& [typed, saved] : suffixes)
    EXPECT_EQ(withTextSuffix(QString::fromLatin1(typed)), QString::fromLatin1(saved)) << typed;
}

TEST(LogFile, HeaderSaysWhenWhichProgramWhereAndWhichDevices) {
  DeviceResult first;
  first.name = u"Marvo"_s;
  first.serial = u"1234"_s;
  first.deviceIndex = 0;
  first.firmwareBefore = u"2.1.3"_s;
  DeviceResult second = first;
  second.name = u"Faldor"_s;
  second.serial = u"99"_s;
  second.deviceIndex = 2;
  second.firmwareBefore = u"1.0"_s;
  const QDateTime when(QDate(2027, 1, 4), QTime(4, 12, 33), QTimeZone(3600));

  EXPECT_EQ(
      logFileHeaderLines({when, u"zorvaflash_gui 1.0.0"_s, u"/home/u/fw"_s, {first, second}}),
      (QStringList{u"Log saved: 2027-01-04T04:12:33+01:00"_s, u"Program: zorvaflash_gui 1.0.0"_s,
                   u"Working folder: /home/u/fw"_s, u"Devices of the run: 2"_s,
                   u"  Marvo, serial 1234, device index 0, firmware 2.1.3"_s,
                   u"  Faldor, serial 99, device index 2, firmware 1.0"_s, QString()}));
  const QStringList none = logFileHeaderLines({when, u"p"_s, u"/"_s, {}});
  EXPECT_EQ(none.value(3), u"Devices of the run: none (no update has been started)"_s);
  EXPECT_EQ(none.size(), 5);
}

TEST(LogFile, WritesTheWholeTextAsUtf8ReplacingAnEarlierFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  QFile earlier(path);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("an older and longer content\n");
  earlier.close();

  EXPECT_EQ(saveLogFile(path, QStringLiteral("caf\u00e9\n\u2713\n")), QString());

  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("caf\xc3\xa9\n\xe2\x9c\x93\n"));
}

struct FailedSave {
  const char* name;
  const char* target;  // below a fresh folder that holds one subfolder "sub"
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.name; }

class LogFileFailure : public testing::TestWithParam<FailedSave> {};

TEST_P(LogFileFailure, SaysWhyAndLeavesNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

  const QString error =
      saveLogFile(dir.filePath(QString::fromUtf8(GetParam().target)), QStringLiteral("log\n"));

  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("sub")});
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, LogFileFailure,
                         testing::Values(FailedSave{"FolderDoesNotExist", "missing/log.txt"},
                                         FailedSave{"TargetIsAFolder", "sub"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
