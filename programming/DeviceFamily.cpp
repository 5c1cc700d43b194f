// The name tests and the package path rule that the families share.
#include "programming/DeviceFamily.h"

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool DeviceFamily::startsWithExactly(QByteArrayView reported, QByteArrayView prefix) {
  return reported.startsWith(prefix);
}

bool DeviceFamily::startsWithIgnoringAsciiCase(QByteArrayView reported, QByteArrayView prefix) {
  if (reported.size() < prefix.size()) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i)
    if (asciiLower(reported[i]) != asciiLower(prefix[i])) return false;
  return true;
}

PackageLocation DeviceFamily::inSubfolder(const QString& tag, const QString& iniName,
                                          const QString& caption) {
  // The libraries take the backslash as the folder separator.
  return {tag + u'\\' + iniName, tag, caption};
}
