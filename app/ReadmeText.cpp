// Splitting the readme's lines into the blocks of its text box.
#include "app/ReadmeText.h"

#include <algorithm>
#include <utility>

#include "platform/PlainTextBlocks.h"

// Puts each line feed before the text that follows it, not after a finished line, so the box never
// ends in a spare empty block.
void ReadmeText::add(const QString& text, bool ends) {
  if (!m_lineOpen && !m_empty) {
    m_text += u'\n';
    m_column = 0;
  }
  m_empty = false;
  const QString shown = withoutBreaks(text);
  for (qsizetype pos = 0; pos < shown.size();) {
    // Breaking only when more characters remain keeps a line of exactly kMaxBlockChars in one
    // block.
    if (m_column == kMaxBlockChars) {
      m_text += u'\n';
      m_column = 0;
    }
    const qsizetype n = std::min(shown.size() - pos, kMaxBlockChars - m_column);
    m_text += QStringView(shown).sliced(pos, n);
    m_column += n;
    pos += n;
  }
  m_lineOpen = !ends;
}

// Column and open-line state survive the handover, so the next add() carries on from the box's
// last block.
QString ReadmeText::take() { return std::exchange(m_text, QString()); }
