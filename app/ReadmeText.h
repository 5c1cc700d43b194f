// The readme's lines as text for the readme box: one block per line, and a very long line in
// several blocks, so that the box lays out any line quickly.
#pragma once

#include <QString>

class ReadmeText {
 public:
  // Adds a line's text; `ends` is false when more of the same line follows.
  void add(const QString& text, bool ends);
  // The text added since the last call, to go at the end of the box; a line feed starts a block.
  QString take();

 private:
  QString m_text;
  qsizetype m_column = 0;  // characters in the box's last block
  bool m_lineOpen = false;
  bool m_empty = true;
};
