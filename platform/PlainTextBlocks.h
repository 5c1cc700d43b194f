// What any text needs before it goes into a QPlainTextEdit so that it shows as the lines it
// was given: no character that the editor takes as a break, and no block of unbounded length.
#pragma once

#include <QString>
#include <QStringView>

// Laying out one block of the editor costs more than in proportion to its length, so a longer
// line is shown as several blocks of this many characters.
constexpr qsizetype kMaxBlockChars = 4096;

// The text with every character that the editor takes as a line, paragraph or frame boundary
// shown as U+FFFD.
QString withoutBreaks(QStringView text);
