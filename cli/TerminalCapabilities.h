// Whether the terminal named by TERM can redraw a line in place: its terminfo entry has a
// carriage return and erase-to-end-of-line. A dumb terminal, an unknown TERM or one without a
// terminfo entry cannot, and gets no escape sequence.
#pragma once

#include <QString>
#include <QStringList>

// The folders that hold compiled terminfo entries, from TERMINFO, ~/.terminfo, TERMINFO_DIRS and
// the system's, in the order terminfo searches them.
QStringList terminfoFolders();
bool terminalRedrawsLines(const QString& term, const QStringList& folders = terminfoFolders());
