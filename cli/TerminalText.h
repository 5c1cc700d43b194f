// Text from devices and libraries made safe for a terminal: escape sequences removed, other
// control characters shown escaped, carriage returns applied as a terminal would.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Removes ANSI/ECMA-48 escape sequences (CSI, OSC and the other string sequences, two-character
// escapes); other characters are kept, controls included.
QString withoutEscapeSequences(QStringView text);
// Shows every control character (C0, DEL, C1) as \xNN; all else is kept.
QString escapedControls(QStringView text);
// A device's name, a serial, a message: one line that cannot move the cursor or change the
// terminal.
QString forTerminal(QStringView text);
// One line of library output as a terminal shows it: each carriage return goes back to the
// start, what follows overwrites what was there, and an erase-line sequence erases the rest.
QString shownLine(QStringView line);

// Cuts library output, which comes in pieces that may end mid-line, into its lines.
class LineAssembler {
 public:
  // The lines that `piece` completes, each as shownLine() gives it.
  QStringList add(QStringView piece);
  // The line begun but not yet ended, as shown so far.
  QString openLine() const { return shownLine(m_open); }
  bool hasOpenLine() const { return !m_open.isEmpty(); }
  // Ends the open line; returns it as shown (empty when there was none).
  QString takeOpenLine();

 private:
  QString m_open;
};
