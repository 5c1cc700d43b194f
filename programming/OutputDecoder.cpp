// UTF-8 decoding that replaces each maximal broken sequence with one U+FFFD and keeps an
// unfinished sequence for the next piece; Qt's own stateful decoder drops the byte after one.
#include "programming/OutputDecoder.h"

#include <QChar>

#include <utility>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// How many bytes a character with this first byte has (0: the byte begins none), and the range
// its second byte must be in, which excludes overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  int length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (inRange(byte, 0xC2, 0xDF)) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (inRange(byte, 0xE1, 0xEF)) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (inRange(byte, 0xF1, 0xF3)) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

void appendCodePoint(QString& text, char32_t codePoint) {
  if (QChar::requiresSurrogates(codePoint)) {
    text.append(QChar(QChar::highSurrogate(codePoint)));
    text.append(QChar(QChar::lowSurrogate(codePoint)));
  } else {
    text.append(QChar(static_cast<char16_t>(codePoint)));
  }
}

// Qt names the locale's encoding "Locale" whatever it is (UTF-8 on every Unix), so it is asked
// what it makes of a two-byte character.
bool localEncodingIsUtf8() {
  QStringDecoder system(QStringConverter::System, QStringConverter::Flag::Stateless);
  const QString decoded = system.decode(QByteArrayView("\xc3\xa9"));
  return decoded == QStringView(u"\u00e9");
}

}  // namespace

OutputDecoder::OutputDecoder()
    : m_utf8(localEncodingIsUtf8()),
      m_other(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom) {}

QString OutputDecoder::decode(QByteArrayView piece) {
  if (!m_utf8) return m_other.decode(piece);
  if (m_held.isEmpty()) return decodeUtf8(piece);
  m_held.append(piece.data(), piece.size());
  const QByteArray bytes = std::exchange(m_held, QByteArray());
  return decodeUtf8(bytes);
}

QString OutputDecoder::finish() {
  if (!m_utf8) return m_other.decode(QByteArrayView());
  if (m_held.isEmpty()) return {};
  m_held.clear();
  return QString(QChar(kReplacement));
}

QString OutputDecoder::decodeUtf8(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  while (i < size) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const Lead lead = leadOf(first);
    if (lead.length == 1) {
      text.append(QLatin1Char(static_cast<char>(first)));
      ++i;
      continue;
    }
    if (lead.length == 0) {
      text.append(QChar(kReplacement));
      ++i;
      continue;
    }
    char32_t codePoint = first & (0xFF >> (lead.length + 1));
    qsizetype next = i + 1;
    bool broken = false;
    for (int k = 1; k < lead.length; ++k, ++next) {
      if (next == size) {
        // The rest of this character may come with the next piece.
        m_held = bytes.sliced(i).toByteArray();
        return text;
      }
      const auto byte = static_cast<unsigned char>(bytes[next]);
      const bool fits =
          k == 1 ? inRange(byte, lead.secondLow, lead.secondHigh) : inRange(byte, 0x80, 0xBF);
      if (!fits) {
        broken = true;
        break;
      }
      codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (broken)
      text.append(QChar(kReplacement));  // the byte at `next` begins the next character
    else
      appendCodePoint(text, codePoint);
    i = next;
  }
  return text;
}
