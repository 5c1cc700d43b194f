// Text-file line reading in chunks, splitting lines as they complete.
#include "app/TextFileLoader.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/AnsiText.h"

namespace {

constexpr char kEndOfText = 26;
constexpr qint64 kReadBytes = 64 * 1024;

// A CR never belongs to a line: before LF it is part of the line end, elsewhere it is dropped.
void appendWithoutCr(QByteArray& line, const char* from, const char* to) {
  while (from != to) {
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', to - from));
    const char* segmentEnd = cr ? cr : to;
    line.append(from, segmentEnd - from);
    from = cr ? cr + 1 : to;
  }
}

// Where a piece of at most `limit` bytes may end without cutting a UTF-8 sequence: not before
// a continuation byte.
qsizetype pieceEnd(const QByteArray& line, qsizetype limit) {
  qsizetype end = limit;
  while (end > limit - 3 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return end;
}

// Opens only a regular file, with a call that cannot wait on a FIFO or a device.
bool openRegularFile(QFile& file, const QString& fileName) {
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  return file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}

QString notFoundMessage(const QString& fileName) {
  return QCoreApplication::translate("TextFileLoader",
                                     "No instructions were found - cannot find ") +
         fileName;
}

}  // namespace

TextLineReader::TextLineReader(LineSink sink) : m_sink(std::move(sink)) {}

void TextLineReader::passOn(qsizetype bytes, bool ends) {
  m_sink(fromAnsi(QByteArrayView(m_line).first(bytes)), ends);
  m_line.remove(0, bytes);
  m_piecePassed = !ends;
}

bool TextLineReader::feed(QByteArrayView bytes) {
  if (m_ended) return false;
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const auto* stop = static_cast<const char*>(std::memchr(begin, kEndOfText, bytes.size()));
  if (stop) end = stop;
  for (const char* p = begin; p != end;) {
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* segmentEnd = lf ? lf : end;
    appendWithoutCr(m_line, p, segmentEnd);
    m_lineStarted = m_lineStarted || segmentEnd != p;
    while (m_line.size() > kPieceBytes) passOn(pieceEnd(m_line, kPieceBytes), false);
    if (!lf) break;
    passOn(m_line.size(), true);
    m_lineStarted = false;
    p = lf + 1;
  }
  if (stop) m_ended = true;
  return !m_ended;
}

void TextLineReader::finish() {
  if (m_lineStarted) passOn(m_line.size(), true);
  m_lineStarted = false;
  m_ended = true;
}

TextFileReading::TextFileReading(const QString& fileName, LineSink sink)
    : m_fileName(fileName), m_sink(sink), m_reader(sink) {
  auto file = std::make_unique<QFile>();
  if (openRegularFile(*file, fileName))
    m_device = std::move(file);
  else
    fail();
}

TextFileReading::TextFileReading(std::unique_ptr<QIODevice> device, const QString& fileName,
                                 LineSink sink)
    : m_device(std::move(device)), m_fileName(fileName), m_sink(sink), m_reader(sink) {
  if (!m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) fail();
}

TextFileReading::~TextFileReading() = default;

void TextLineReader::abandon() {
  if (m_piecePassed) m_sink(QString(), true);
  m_line.clear();
  m_lineStarted = m_piecePassed = false;
  m_ended = true;
}

void TextFileReading::fail() {
  // The unfinished line is dropped: it may be only the start of the line.
  m_reader.abandon();
  m_sink(notFoundMessage(m_fileName), true);
  m_done = true;
}

void TextFileReading::end() {
  m_reader.finish();
  m_done = true;
}

bool TextFileReading::readMore(qint64 bytes) {
  QByteArray chunk(kReadBytes, Qt::Uninitialized);
  while (!m_done && bytes > 0) {
    if (m_left == 0) {
      // Whatever comes after the shown part, one byte tells whether there is more.
      char next = 0;
      const qint64 more = m_device->read(&next, 1);
      if (more < 0) return fail(), false;
      end();
      if (more > 0 && next != kEndOfText)
        m_sink(QCoreApplication::translate("TextFileLoader",
                                           "The rest of %1 is not shown: it is larger than %2 MiB.")
                   .arg(m_fileName)
                   .arg(kMaxBytes / (1024 * 1024)),
               true);
      break;
    }
    const qint64 got = m_device->read(chunk.data(), std::min({kReadBytes, bytes, m_left}));
    if (got < 0) return fail(), false;
    if (got == 0) {
      end();
      break;
    }
    bytes -= got;
    m_left -= got;
    if (!m_reader.feed(QByteArrayView(chunk.constData(), got))) end();
  }
  return !m_done;
}

void LoadTextFile(const QString& fileName, const LineSink& sink) {
  TextFileReading reading(fileName, sink);
  while (reading.readMore(kReadBytes)) {
  }
}
