// Escape sequences, control characters and carriage returns of text bound for a terminal.
#include "cli/TerminalText.h"

#include <utility>

namespace {

constexpr char16_t kEsc = 0x1b;
constexpr char16_t kBel = 0x07;

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Where the escape sequence starting at `at` (an ESC) ends, one past its last character.
qsizetype escapeSequenceEnd(QStringView text, qsizetype at) {
  qsizetype i = at + 1;
  if (i >= text.size()) return i;
  const char16_t kind = text[i].unicode();
  ++i;
  if (kind == u'[') {  // CSI: parameters and intermediates, then one final character
    while (i < text.size() && text[i].unicode() >= 0x20 && text[i].unicode() <= 0x3f) ++i;
    return i < text.size() && text[i].unicode() >= 0x40 && text[i].unicode() <= 0x7e ? i + 1 : i;
  }
  if (kind == u']' || kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_') {
    // A string, ended by BEL or ST (ESC \); unended, it takes the rest of the text.
    for (; i < text.size(); ++i) {
      if (text[i].unicode() == kBel) return i + 1;
      if (text[i].unicode() == kEsc && i + 1 < text.size() && text[i + 1] == u'\\') return i + 2;
    }
    return i;
  }
  // Intermediates (0x20-0x2f), then a final character: "ESC ( B", "ESC c", "ESC 7".
  i = at + 1;
  while (i < text.size() && text[i].unicode() >= 0x20 && text[i].unicode() <= 0x2f) ++i;
  return i < text.size() && text[i].unicode() >= 0x30 && text[i].unicode() <= 0x7e ? i + 1 : i;
}

}  // namespace

QString withoutEscapeSequences(QStringView text) {
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].unicode() == kEsc) {
      i = escapeSequenceEnd(text, i);
    } else {
      kept.append(text[i]);
      ++i;
    }
  }
  return kept;
}

QString escapedControls(QStringView text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    if (isControl(c.unicode()))
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown.append(c);
  }
  return shown;
}

QString forTerminal(QStringView text) { return escapedControls(withoutEscapeSequences(text)); }

QString shownLine(QStringView line) {
  QString shown;
  qsizetype column = 0;
  for (qsizetype i = 0; i < line.size();) {
    const QChar c = line[i];
    if (c.unicode() == kEsc) {
      const qsizetype end = escapeSequenceEnd(line, i);
      // Erase to the end of the line, the one sequence that progress output uses to redraw.
      const QStringView sequence = line.sliced(i, end - i);
      if (sequence == u"\x1b[K" || sequence == u"\x1b[0K") shown.truncate(column);
      i = end;
      continue;
    }
    ++i;
    if (c == u'\r') {
      column = 0;
      continue;
    }
    if (column < shown.size())
      shown[column] = c;
    else
      shown.append(c);
    ++column;
  }
  return escapedControls(shown);
}

QStringList LineAssembler::add(QStringView piece) {
  QStringList lines;
  for (qsizetype end; (end = piece.indexOf(u'\n')) >= 0; piece = piece.sliced(end + 1)) {
    m_open += piece.first(end);
    lines.append(takeOpenLine());
  }
  m_open += piece;
  return lines;
}

QString LineAssembler::takeOpenLine() { return shownLine(std::exchange(m_open, QString())); }
