// Reads a plain 8-bit text file line by line into a text box (the readme page).
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

using LineSink = std::function<void(const QString& line)>;

// Appends the lines of `fileName` to `appendLine`. A line ends at LF or CR LF; any other CR is
// dropped; the first byte 26 ends the text; a final line end adds no empty line. Each line is
// converted from the 8-bit encoding, a byte-order mark included. If the file cannot be opened or
// read, the lines read so far are followed by one message line naming the file as passed.
void LoadTextFile(const QString& fileName, const LineSink& appendLine);

// The same on any device, opened here for reading; `fileName` names it in the message line. On
// a failed read the lines completed before it stay and the unfinished line is dropped.
void LoadTextFile(QIODevice& file, const QString& fileName, const LineSink& appendLine);
