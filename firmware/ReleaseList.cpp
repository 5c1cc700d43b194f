// Reading SHA256SUMS, and hashing the files it names where they really are: every path is
// resolved to its canonical form and must stay inside the folder, so no link leads the check out.
#include "firmware/ReleaseList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr qsizetype kDigestLength = 64;
// A list of every file of a large package is some kilobytes; more is no list.
constexpr qint64 kListLimit = 16 * 1024 * 1024;
// Hashing is bound by the processor: more threads than this gain nothing on a bench PC.
constexpr unsigned kMostThreads = 4;

QString text(const char* source) { return QCoreApplication::translate("ReleaseList", source); }

bool isLowerOrUpperHex(QByteArrayView digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Undoes sha256sum's escaping of a name: \\ and \n, and \r as newer versions write it.
bool unescape(QByteArray& name) {
  QByteArray plain;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name[i] != '\\') {
      plain += name[i];
      continue;
    }
    if (++i == name.size()) return false;
    switch (name[i]) {
      case '\\':
        plain += '\\';
        break;
      case 'n':
        plain += '\n';
        break;
      case 'r':
        plain += '\r';
        break;
      default:
        return false;
    }
  }
  name = plain;
  return true;
}

enum class PathForm { Inside, Outside, Malformed };

// `name` made relative to the folder without "." or empty components.
PathForm normalise(const QByteArray& name, QByteArray* path) {
  if (name.isEmpty() || name.contains('\0')) return PathForm::Malformed;
  if (name.startsWith('/')) return PathForm::Outside;
  QList<QByteArray> kept;
  for (const QByteArray& component : name.split('/')) {
    if (component == "..") return PathForm::Outside;
    if (!component.isEmpty() && component != ".") kept.append(component);
  }
  if (kept.isEmpty()) return PathForm::Malformed;  // the folder itself
  *path = kept.join('/');
  return PathForm::Inside;
}

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens a regular file for reading, never waiting on a FIFO or a device.
bool openRegularFile(const QByteArray& path, QFile& file, QString* problem, qint64* size) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *problem = errno == ENOENT ? text("it is missing") : reason(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    *problem = text("it is not a regular file");
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    *problem = file.errorString();
    return false;
  }
  *size = status.st_size;
  return true;
}

QString hex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

bool isInside(const fs::path& path, const fs::path& root) {
  const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end() && pathAt != path.end();
}

fs::path fsPath(const QByteArray& bytes) { return fs::path(bytes.toStdString()); }

// One listed file: inside the folder, readable, and with its listed sum; the problem, if any.
QString checkEntry(const ReleaseEntry& entry, const fs::path& root, QString* digest) {
  const QString shown = shownPath(entry.path);
  std::error_code error;
  const fs::path real = fs::canonical(root / fsPath(entry.path), error);
  if (error)
    return error == std::errc::no_such_file_or_directory
               ? text("%1 is missing").arg(shown)
               : text("%1 cannot be read: %2").arg(shown, QString::fromStdString(error.message()));
  if (!isInside(real, root)) return text("%1 leads out of the folder").arg(shown);
  QString why;
  *digest = sha256OfFile(QByteArray::fromStdString(real.native()), &why);
  if (digest->isEmpty()) return text("%1 cannot be read: %2").arg(shown, why);
  if (*digest != entry.digest) return text("%1 differs from SHA256SUMS").arg(shown);
  return {};
}

QByteArray listPathIn(const QByteArray& folder) {
  return folder + '/' + QFile::encodeName(ReleaseList::fileName);
}

}  // namespace

const QString ReleaseList::fileName = QStringLiteral("SHA256SUMS");

ReleaseList ReleaseList::parse(const QByteArray& text) {
  ReleaseList list;
  QHash<QByteArray, QString> listed;
  QList<QByteArray> lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the last line's end
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);  // a list saved on Windows
    if (line.startsWith('#')) continue;
    const QString number = QString::number(i + 1);
    const bool escaped = line.startsWith('\\');
    const QByteArray rest = escaped ? line.mid(1) : line;
    QByteArray name = rest.mid(kDigestLength + 2);
    QByteArray path;
    const bool checksumLine = rest.size() > kDigestLength + 2 &&
                              isLowerOrUpperHex(QByteArrayView(rest).first(kDigestLength)) &&
                              rest[kDigestLength] == ' ' &&
                              (rest[kDigestLength + 1] == ' ' || rest[kDigestLength + 1] == '*') &&
                              (!escaped || unescape(name));
    const PathForm form = checksumLine ? normalise(name, &path) : PathForm::Malformed;
    if (form == PathForm::Malformed) {
      list.problem = ::text("line %1 of SHA256SUMS is not a checksum line").arg(number);
      break;
    }
    if (form == PathForm::Outside) {
      list.problem = ::text("line %1 of SHA256SUMS names a file outside the folder: %2")
                         .arg(number, shownPath(name));
      break;
    }
    const QString digest = QString::fromLatin1(rest.first(kDigestLength).toLower());
    const auto known = listed.constFind(path);
    if (known != listed.constEnd()) {
      if (*known == digest) continue;
      list.problem = ::text("SHA256SUMS lists %1 twice, with different sums").arg(shownPath(path));
      break;
    }
    listed.insert(path, digest);
    list.entries.append({path, digest});
  }
  if (list.problem.isEmpty() && list.entries.isEmpty())
    list.problem = ::text("SHA256SUMS lists no file");
  if (!list.problem.isEmpty()) list.entries.clear();
  return list;
}

QString ReleaseCheck::digestOfPackage(const QString& iniPath) const {
  QByteArray path;
  QString slashed = iniPath;
  slashed.replace(u'\\', u'/');
  if (normalise(QFile::encodeName(slashed), &path) != PathForm::Inside) return {};
  return digests.value(path);
}

bool hasReleaseList(const QByteArray& folder) {
  struct stat status {};
  return ::lstat(listPathIn(folder).constData(), &status) == 0 || errno != ENOENT;
}

ReleaseCheck checkReleaseFolder(const QByteArray& folder) {
  ReleaseCheck check;
  check.present = hasReleaseList(folder);
  if (!check.present) return check;

  QFile listFile;
  QString why;
  qint64 size = 0;
  QByteArray content;
  if (openRegularFile(listPathIn(folder), listFile, &why, &size)) {
    if (size > kListLimit) {
      check.problem = text("SHA256SUMS is too large to be a release list");
      return check;
    }
    content = listFile.readAll();
    if (listFile.error() != QFileDevice::NoError) why = listFile.errorString();
  }
  if (!why.isEmpty()) {
    check.problem = text("SHA256SUMS cannot be read: %1").arg(why);
    return check;
  }
  check.listDigest = hex(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
  const ReleaseList list = ReleaseList::parse(content);
  if (!list.problem.isEmpty()) {
    check.problem = list.problem;
    return check;
  }

  std::error_code error;
  const fs::path root = fs::canonical(fsPath(folder), error);
  if (error) {
    check.problem =
        text("the folder cannot be read: %1").arg(QString::fromStdString(error.message()));
    return check;
  }
  // The files are hashed on a few threads at once, each taking the next file of the list; the
  // problem reported is the first in the list's order, whichever thread met it first.
  const qsizetype count = list.entries.size();
  std::vector<QString> problems(static_cast<size_t>(count));
  std::vector<QString> digests(static_cast<size_t>(count));
  std::atomic<qsizetype> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    // A file once taken is checked: so every file before a failed one has been.
    while (!failed) {
      const qsizetype i = next++;
      if (i >= count) break;
      QString& problem = problems[size_t(i)];
      problem = checkEntry(list.entries[i], root, &digests[size_t(i)]);
      if (!problem.isEmpty()) failed = true;
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads && t < count; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  // Every file before the first problem was taken, and so checked, before the one that failed.
  for (qsizetype i = 0; i < count; ++i) {
    if (!problems[size_t(i)].isEmpty()) {
      check.problem = problems[size_t(i)];
      check.digests.clear();
      return check;
    }
    check.digests.insert(list.entries[i].path, digests[size_t(i)]);
  }
  return check;
}

QString sha256OfFile(const QByteArray& path, QString* problem) {
  QFile file;
  QString why;
  qint64 size = 0;
  if (openRegularFile(path, file, &why, &size)) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (hash.addData(&file) && file.error() == QFileDevice::NoError) return hex(hash.result());
    why = file.errorString();
  }
  if (problem != nullptr) *problem = why;
  return {};
}

qint64 regularFileSize(const QByteArray& path) {
  struct stat status {};
  return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
}

QString shownPath(const QByteArray& path) {
  QString shown;
  for (const QChar c : QString::fromUtf8(path)) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return shown;
}
