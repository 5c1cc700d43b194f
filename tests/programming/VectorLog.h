// A log held as a plain list of lines, installed as the main window's log while it lives.
#pragma once

#include <QStringList>

#include <utility>

#include "programming/ProgressLog.h"

class VectorLog : public LogLines {
 public:
  explicit VectorLog(QStringList initial = {}) : lines(std::move(initial)) {
    setMainWindowLog(this);
  }
  ~VectorLog() override { setMainWindowLog(nullptr); }
  VectorLog(const VectorLog&) = delete;
  VectorLog& operator=(const VectorLog&) = delete;

  int count() const override { return static_cast<int>(lines.size()); }
  QString lastLine() const override { return lines.last(); }
  void extendLastLine(QStringView text) override { lines.last() += text; }
  void appendLine(const QString& line) override { lines.append(line); }

  QStringList lines;
};
