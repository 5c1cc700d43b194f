// Reads a plain 8-bit text file line by line into a text box (the readme page), a piece at a
// time so that a file of any size leaves the window responsive.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

// Receives a line's text; `ends` is false for all but the last piece of a very long line.
using LineSink = std::function<void(const QString& text, bool ends)>;

// Splits 8-bit text into lines: a line ends at LF or CR LF; any other CR is dropped; the first
// byte 26 ends the text; a final line end adds no empty line. Each line is converted from the
// 8-bit encoding, a byte-order mark included. The bytes may come in chunks of any size.
class TextLineReader {
 public:
  explicit TextLineReader(LineSink sink);

  // False once byte 26 has ended the text; the bytes after it are ignored.
  bool feed(QByteArrayView bytes);
  // Passes on the last line when it has no line end.
  void finish();
  // Drops the unfinished line; one already partly passed on is ended where it is.
  void abandon();

  // A line is passed on in pieces of about this many bytes, so that no single step holds a
  // whole line of a huge file.
  static constexpr qsizetype kPieceBytes = 64 * 1024;

 private:
  void passOn(qsizetype bytes, bool ends);

  LineSink m_sink;
  QByteArray m_line;
  bool m_lineStarted = false;  // bytes (or dropped CRs) seen since the last line end
  bool m_piecePassed = false;  // part of the unfinished line has been passed on
  bool m_ended = false;
};

// One text file being read into lines. Only a regular file is opened, and never with a call
// that could wait (a FIFO or a device is "not found"). Whatever keeps the file from being read
// gives one message line naming the file as passed, after the lines completed before it. Of a
// file larger than kMaxBytes, the first kMaxBytes are shown and then one line saying so.
class TextFileReading {
 public:
  TextFileReading(const QString& fileName, LineSink sink);
  // Reads from a device, opened here, instead of the named file.
  TextFileReading(std::unique_ptr<QIODevice> device, const QString& fileName, LineSink sink);
  ~TextFileReading();
  TextFileReading(const TextFileReading&) = delete;
  TextFileReading& operator=(const TextFileReading&) = delete;

  // Reads and passes on up to `bytes` more bytes; false once everything has been passed on.
  bool readMore(qint64 bytes);

  static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

 private:
  void fail();
  void end();

  std::unique_ptr<QIODevice> m_device;
  QString m_fileName;
  LineSink m_sink;
  TextLineReader m_reader;
  qint64 m_left = kMaxBytes;
  bool m_done = false;
};

// Reads the whole file at once into `sink`.
void LoadTextFile(const QString& fileName, const LineSink& sink);
