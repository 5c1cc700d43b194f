// Turns the flashing libraries' output, piece by piece, into text: a character cut between two
// pieces stays one character, and a broken sequence costs no neighbouring character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

class OutputDecoder {
 public:
  OutputDecoder();

  // The text of `piece`. Bytes that may begin a character completed by the next piece are held
  // back; a broken sequence becomes one U+FFFD and the byte that broke it is decoded afresh.
  QString decode(QByteArrayView piece);
  // What is still held back, as U+FFFD (an empty text when nothing is): for the end of a call's
  // output, so that its last piece cannot reach into what follows.
  QString finish();

 private:
  QString decodeUtf8(QByteArrayView bytes);

  // The locale's 8-bit encoding is UTF-8 on Linux; another one (a Windows code page) goes
  // through Qt's stateful decoder, which has no such loss for single-byte encodings.
  bool m_utf8;
  QStringDecoder m_other;
  QByteArray m_held;  // the start of a character whose remaining bytes have not come yet
};
