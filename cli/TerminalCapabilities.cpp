// Reads a compiled terminfo entry (term(5)) for the two strings the live line uses.
#include "cli/TerminalCapabilities.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

constexpr int kCarriageReturn = 2;   // cr
constexpr int kEraseToLineEnd = 6;   // el
constexpr quint16 kMagic16 = 0432;   // numbers of 16 bits
constexpr quint16 kMagic32 = 01036;  // numbers of 32 bits
constexpr qint64 kLargestEntry = 1 << 16;

// Whether the entry defines every string capability of `wanted`.
bool definesStrings(const QByteArray& entry, std::initializer_list<int> wanted) {
  const auto word = [&entry](qsizetype at) {
    return qFromLittleEndian<quint16>(entry.constData() + at);
  };
  if (entry.size() < 12) return false;
  const quint16 magic = word(0);
  if (magic != kMagic16 && magic != kMagic32) return false;
  const qsizetype names = word(2), booleans = word(4), numbers = word(6), strings = word(8);
  qsizetype offsets = 12 + names + booleans;
  offsets += offsets % 2;  // the numbers start on an even byte
  offsets += numbers * (magic == kMagic32 ? 4 : 2);
  for (const int capability : wanted) {
    if (capability >= strings || offsets + 2 * capability + 2 > entry.size()) return false;
    // Absent (-1) and cancelled (-2) are negative.
    if (static_cast<qint16>(word(offsets + 2 * capability)) < 0) return false;
  }
  return true;
}

}  // namespace

QStringList terminfoFolders() {
  QStringList folders;
  if (const QString own = qEnvironmentVariable("TERMINFO"); !own.isEmpty()) folders << own;
  folders << QDir::homePath() + QStringLiteral("/.terminfo");
  const QStringList system = {QStringLiteral("/etc/terminfo"), QStringLiteral("/lib/terminfo"),
                              QStringLiteral("/usr/share/terminfo")};
  if (qEnvironmentVariableIsSet("TERMINFO_DIRS")) {
    // An empty entry stands for the system's folders.
    for (const QString& folder : qEnvironmentVariable("TERMINFO_DIRS").split(u':'))
      folders << (folder.isEmpty() ? system : QStringList{folder});
  } else {
    folders << system;
  }
  return folders;
}

bool terminalRedrawsLines(const QString& term, const QStringList& folders) {
  if (term.isEmpty() || term == u"dumb" || term.contains(u'/') || term.startsWith(u'.'))
    return false;
  const QChar first = term.front();
  for (const QString& folder : folders) {
    // Entries are filed under their first letter, or its code in hexadecimal on some systems.
    for (const QString& letter :
         {QString(first), QString::number(first.unicode(), 16).rightJustified(2, u'0')}) {
      QFile file(folder + u'/' + letter + u'/' + term);
      if (!file.open(QIODevice::ReadOnly)) continue;
      // The first entry found is the terminal's, as terminfo takes it.
      return definesStrings(file.read(kLargestEntry), {kCarriageReturn, kEraseToLineEnd});
    }
  }
  return false;
}
