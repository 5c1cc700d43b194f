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

// The pieces' sizes, 1 to a limit, from the cut bytes taken in turn and from the first again
// when they run out: the whole file is cut at random however long it is, and not fed a byte at
// a time once the cut bytes are used up.
class Cuts {
 public:
  Cuts(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_next(data, size) {}
  bool empty() const { return m_size == 0; }
  qsizetype next(size_t limit) {
    if (m_next.empty()) m_next = FuzzInput(m_data, m_size);
    return 1 + static_cast<qsizetype>(m_next.below(limit));
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  FuzzInput m_next;
};

Read readInChunks(QByteArrayView bytes, Cuts* cuts) {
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
    const qsizetype n =
        cuts && !cuts->empty()
            ? std::min(bytes.size() - at, cuts->next(3 * TextLineReader::kPieceBytes))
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
  // The first bytes choose the cuts and the filler; the rest is the file.
  const size_t cutBytes = input.below(16);
  Cuts cuts(input.data(), std::min(cutBytes, input.size()));
  input.skip(cutBytes);
  QByteArray file(reinterpret_cast<const char*>(input.data()),
                  static_cast<qsizetype>(input.size()));
  // Half the files begin with a filler line that stops 1 to 16 bytes (the first byte says) short
  // of the reader's piece boundary, ended by a line feed or not, so that the fuzzer's bytes
  // straddle the boundary. (The file repeated past the boundary made thousands of lines of
  // every input and cost a hundred times more per run.)
  if (size > 0 && (data[0] & 1)) {
    QByteArray filler(TextLineReader::kPieceBytes - 1 - data[0] / 16, 'x');
    if (data[0] & 2) filler.back() = '\n';
    file.prepend(filler);
  }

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
