// 8-bit text conversion through Qt's string converters.
#include "platform/AnsiText.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString fromAnsi(QByteArrayView bytes) {
  // Stateless: a sequence cut off at the end is invalid here, not held back for more bytes.
  QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

QByteArray toAnsi(QStringView text) {
  QStringEncoder encoder(QStringConverter::System);
  return encoder.encode(text);
}
