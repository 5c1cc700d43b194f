// A log held as a plain list of lines.
#pragma once

#include <QStringList>

#include <utility>

#include "programming/ProgressLog.h"

// Keeps the log in memory, so that a test can compare each line exactly after text was appended or
// added to the last one.
class VectorLog : public LogLines {
 public:
  explicit VectorLog(QStringList initial = {}) : lines(std::move(initial)) {}

  int count() const override { return static_cast<int>(lines.size()); }
  // Needs at least one line, as does extendLastLine.
  QString lastLine() const override { return lines.last(); }
  void extendLastLine(QStringView text) override { lines.last() += text; }
  void appendLine(const QString& line) override { lines.append(line); }

  QStringList lines;
};
