// Fuzzes the readme's line reader and its text for the readme box: bytes cut into random chunks
// give the same lines as the whole, in pieces of bounded size, and the box gets blocks of
// bounded length without a break character inside a line.
#include <QString>
#include <QStringList>

#include "FuzzInput.h"
#include "app/ReadmeText.h"
#include "app/TextFileLoader.h"
#include "platform/PlainTextBlocks.h"

namespace {

struct Read {
  QStringList lines;
  bool open = false;
  QString boxText;
};

Read readInChunks(QByteArrayView bytes, FuzzInput* cuts) {
  Read read;
  ReadmeText box;
  TextLineReader reader([&](const QString& text, bool ends) {
    if (read.open)
      read.lines.last() += text;
    else
      read.lines << text;
    read.open = !ends;
    box.add(text, ends);
  });
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype n = cuts ? std::min<qsizetype>(bytes.size() - at,
                                                   1 + cuts->below(3 * TextLineReader::kPieceBytes))
                             : bytes.size();
    if (!reader.feed(bytes.sliced(at, n))) break;
    at += n;
  }
  reader.finish();
  FUZZ_CHECK(!read.open);
  read.boxText = box.take();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  // The first bytes choose the cuts; the rest, repeated to reach past a piece, is the file.
  const size_t cutBytes = input.below(16);
  FuzzInput cuts(input.data(), std::min(cutBytes, input.size()));
  input.skip(cutBytes);
  QByteArray file(reinterpret_cast<const char*>(input.data()),
                  static_cast<qsizetype>(input.size()));
  if (!file.isEmpty() && (data[0] & 1))
    file = file.repeated(1 + TextLineReader::kPieceBytes / file.size());

  const Read whole = readInChunks(file, nullptr);
  const Read chunked = readInChunks(file, &cuts);
  FUZZ_CHECK(whole.lines == chunked.lines);
  FUZZ_CHECK(whole.boxText == chunked.boxText);
  for (const QString& block : whole.boxText.split(u'\n')) {
    FUZZ_CHECK(block.size() <= kMaxBlockChars);
    FUZZ_CHECK(!block.contains(QChar::ParagraphSeparator) &&
               !block.contains(QChar::LineSeparator) && !block.contains(u'\r'));
  }
  for (const QString& line : whole.lines)
    FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'));
  return 0;
}
