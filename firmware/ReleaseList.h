// A firmware folder's release list: SHA256SUMS as `sha256sum` writes it, and the check that every
// file it names is in the folder with the bytes the maker released.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct ReleaseEntry {
  QByteArray path;  // relative to the folder, '/'-separated, without "." or empty components
  QString digest;   // SHA-256, lower-case hex
};

struct ReleaseList {
  // The list's name in the working folder.
  static const QString fileName;

  QList<ReleaseEntry> entries;
  QString problem;  // empty when every line is a checksum line of a file inside the folder

  // The lines `sha256sum` writes: "<64 hex>  <path>" (text mode) or "<64 hex> *<path>"
  // (binary); a line that begins with a backslash has its name escaped (\\, \n, \r). Lines that
  // begin with '#' are comments. A path that is absolute or has a ".." component, a line of any
  // other form, a path listed twice with different sums, and a list without a file are refused.
  static ReleaseList parse(const QByteArray& text);
};

// What the check of a folder found.
struct ReleaseCheck {
  bool present = false;  // the folder holds a release list
  QString problem;       // empty when the list is sound and every file it names matches
  QString listDigest;    // the SHA-256 of the list itself, once it was read
  QHash<QByteArray, QString> digests;  // every listed path, by ReleaseEntry::path

  // The release list's word on an INI path as the libraries are given it
  // ("mzorva\zorvaflash.ini"): its digest, or empty when the list leaves it out.
  QString digestOfPackage(const QString& iniPath) const;
};

// Whether `folder` (as the system names it) holds a release list, in whatever form.
bool hasReleaseList(const QByteArray& folder);
// Reads the list in `folder` and hashes each file it names, once (a few files at a time); stops
// at the first problem, and names the first in the list's order.
// A listed file must be a regular file whose canonical path is inside the folder's. Blocking:
// call it off the UI thread.
ReleaseCheck checkReleaseFolder(const QByteArray& folder);
// The SHA-256 of the regular file at `path`, lower-case hex; empty with `problem` set (when given)
// when it is missing, not a regular file, or cannot be read.
QString sha256OfFile(const QByteArray& path, QString* problem = nullptr);
// The size of the regular file at `path` (links followed); -1 when there is none.
qint64 regularFileSize(const QByteArray& path);
// A path of the list as people read it: control characters escaped, invalid bytes as U+FFFD.
QString shownPath(const QByteArray& path);
