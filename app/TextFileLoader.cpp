// Text-file line reading in large chunks, splitting lines as they complete.
#include "app/TextFileLoader.h"

#include <QCoreApplication>

#include <QByteArray>
#include <QFile>

#include <cstring>

#include "platform/AnsiText.h"

namespace {

constexpr qint64 kChunkSize = 64 * 1024;
constexpr char kEndOfText = 26;

// A CR never belongs to a line: before LF it is part of the line end, elsewhere it is dropped.
void appendWithoutCr(QByteArray& line, const char* from, const char* to) {
  while (from != to) {
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', to - from));
    const char* segmentEnd = cr ? cr : to;
    line.append(from, segmentEnd - from);
    from = cr ? cr + 1 : to;
  }
}

// False on a read error.
bool readTextLines(QIODevice& device, const LineSink& appendLine) {
  QByteArray chunk(kChunkSize, Qt::Uninitialized);
  QByteArray line;
  bool lineStarted = false;  // bytes (or dropped CRs) seen since the last line end
  for (;;) {
    const qint64 got = device.read(chunk.data(), kChunkSize);
    if (got < 0) return false;
    if (got == 0) break;
    const char* begin = chunk.constData();
    const char* end = begin + got;
    const char* stop = static_cast<const char*>(std::memchr(begin, kEndOfText, got));
    if (stop) end = stop;
    for (const char* p = begin; p != end;) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* segmentEnd = lf ? lf : end;
      appendWithoutCr(line, p, segmentEnd);
      lineStarted = lineStarted || segmentEnd != p;
      if (!lf) break;
      appendLine(fromAnsi(line));
      line.resize(0);
      lineStarted = false;
      p = lf + 1;
    }
    if (stop) break;
  }
  if (lineStarted) appendLine(fromAnsi(line));
  return true;
}

}  // namespace

void LoadTextFile(QIODevice& file, const QString& fileName, const LineSink& appendLine) {
  const bool read =
      file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && readTextLines(file, appendLine);
  if (!read)
    appendLine(
        QCoreApplication::translate("TextFileLoader", "No instructions were found - cannot find ") +
        fileName);
}

void LoadTextFile(const QString& fileName, const LineSink& appendLine) {
  QFile file(fileName);
  LoadTextFile(file, fileName, appendLine);
}
