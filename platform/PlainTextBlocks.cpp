// Characters that QTextDocument turns into block, line or frame boundaries.
#include "platform/PlainTextBlocks.h"

QString withoutBreaks(QStringView text) {
  QString shown = text.toString();
  for (QChar& c : shown)
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar(0xFDD0) || c == QChar(0xFDD1))
      c = QChar::ReplacementCharacter;
  return shown;
}
